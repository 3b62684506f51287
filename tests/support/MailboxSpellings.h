/*
 * Lists pairs of mailbox spellings that tests treat as one mailbox, each with the address its
 * first spelling is expected to go out as. The wire form shows the domain turned to its ASCII
 * form, folded from full-width letters, and stripped of soft hyphens and a trailing dot. Letter
 * case in both the domain and the local part is kept as written.
 */
#pragma once

#include <QList>
#include <QString>

namespace Testing {

// Two spellings of one mailbox and the address the first goes on the wire as.
struct MailboxSpelling {
    const char* what;
    QString first;
    QString second;
    QString wire;
};

inline QList<MailboxSpelling> MailboxSpellings() {
    return {
        {"Unicode and ASCII domain", u"a@bücher.example"_qs, u"a@xn--bcher-kva.example"_qs,
         u"a@xn--bcher-kva.example"_qs},
        {"full-width letters", u"a@ｅｘａｍｐｌｅ.org"_qs, u"a@example.org"_qs,
         u"a@example.org"_qs},
        {"soft hyphen", u"a@exam\u00ADple.org"_qs, u"a@example.org"_qs, u"a@example.org"_qs},
        {"composed and decomposed", u"a@b\u00FCcher.example"_qs, u"a@bu\u0308cher.example"_qs,
         u"a@xn--bcher-kva.example"_qs},
        {"trailing dot", u"a@example.org."_qs, u"a@example.org"_qs, u"a@example.org"_qs},
        {"domain letter case", u"a@EXAMPLE.Org"_qs, u"a@example.org"_qs, u"a@EXAMPLE.Org"_qs},
        {"local part letter case", u"Anna@example.org"_qs, u"anna@example.org"_qs,
         u"Anna@example.org"_qs},
    };
}

} // namespace Testing
