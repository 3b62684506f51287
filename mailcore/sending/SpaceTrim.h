#pragma once

#include <QString>

namespace Mailcore {

// Leading and trailing spaces removed, and nothing else: a Tab or a line break is content (a
// subject may begin with a Tab) or a fault the address check must see.
class SpaceTrim {
public:
    static QString Trim(const QString& text);
};

} // namespace Mailcore
