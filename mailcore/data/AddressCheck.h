#pragma once

#include <QString>

namespace Mailcore {

// Whether a sender, reply receiver or recipient entry is acceptable: a bare address, or a
// display name, one space and the address in angle brackets.
class AddressCheck {
public:
    static bool CheckAddr(const QString& Addr);
};

} // namespace Mailcore
