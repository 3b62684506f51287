#include "smtp/Message.h"

#include "platform/text/DomainName.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Qpx {

namespace {

bool blank(const QString& text) {
    return text.count(QLatin1Char(' ')) == text.size();
}

bool ascii(QStringView text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString Message::CharSet() const {
    return blank(m_charSet) ? QStringLiteral("UTF-8") : m_charSet;
}

QString Message::Priority() const {
    return blank(m_priority) ? QStringLiteral("3") : m_priority;
}

bool Message::CheckMailAddr(const QString& MailAddr) const {
    // One pass over the address; recipient lists check hundreds of thousands.
    static constexpr auto Forbidden = [] {
        std::array<bool, 128> table{};
        for (const char c : std::string_view("!#$%^&*()=+{}[]|\\;:'/?>,< \""))
            table[uchar(c)] = true;
        // Control characters would let an address carry a line break into a command.
        for (int c = 0; c < 0x20; ++c)
            table[c] = true;
        table[0x7F] = true;
        return table;
    }();
    const QStringView address(MailAddr);
    qsizetype at = -1;
    char16_t previous = 0;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        if ((c < 128 && Forbidden[c]) || (c == u'.' && previous == u'.'))
            return false;
        if (c == u'@' && at < 0)
            at = i;
        previous = c;
    }
    if (at <= 0)
        return false;
    const QStringView domain = address.sliced(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    if (dot <= 0 || domain.contains(u'@') || dot + 1 == domain.size())
        return false;
    // A domain outside ASCII goes out in its ASCII form; one that has none could be accepted
    // here only to fail the send later.
    return ascii(domain) || !Platform::DomainName::ToAscii(domain.toString()).isEmpty();
}

} // namespace Qpx
