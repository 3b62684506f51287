#pragma once

#include <QStringView>

namespace Mailcore {

// One entry of a To, CC or BCC box: a bare address, or a name, a blank and the address in
// angle brackets.
class RecipientEntry {
public:
    // The address: from the first "<" to a closing ">" at the end, without both; the whole
    // entry when it holds no "<".
    static QStringView Address(QStringView entry);
};

} // namespace Mailcore
