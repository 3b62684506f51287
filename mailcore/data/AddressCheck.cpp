#include "mailcore/data/AddressCheck.h"

#include "mailcore/recipients/RecipientEntry.h"
#include "smtp/Message.h"

#include <algorithm>

namespace Mailcore {

namespace {

// Control characters would end up raw in a header or an SMTP command.
bool hasControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The position of the address's "<" is kept in 16 bits; a later one cannot be held.
constexpr qsizetype LastHeldPosition = 32767;

} // namespace

bool AddressCheck::CheckAddr(const QString& Addr) {
    if (hasControl(Addr))
        return false;
    const Qpx::Message message;
    const qsizetype p = RecipientEntry::AddressOpen(Addr) + 1; // counted from 1, 0 when absent
    if (p < 3 || p > LastHeldPosition)
        return message.CheckMailAddr(Addr);
    const QString inner = Addr.mid(p, Addr.size() - p - 1);
    return Addr.at(p - 2) == u' ' && Addr.endsWith(u'>') && message.CheckMailAddr(inner);
}

} // namespace Mailcore
