#pragma once

#include <QString>

namespace Mailcore {

// Takes the CR LF line breaks out of an HTML body without changing what it shows: a run of
// breaks between two words becomes one space (none where a blank already stands beside it), and
// the text of elements that show their line breaks (pre, textarea, listing, xmp, plaintext) or
// need them (script, style) keeps them. Lone CR and LF stay as they are.
class HtmlLineBreaks {
public:
    static QString Join(const QString& html);
};

} // namespace Mailcore
