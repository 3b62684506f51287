#include "app/settings/PortRule.h"

namespace Tavrel {

bool PortRule::Accepts(const QString& text) {
    if (text.isEmpty())
        return true;
    // Digits alone, so the stored text is the number every connection uses.
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    const int port = digits.toInt();
    return port >= 1 && port <= 65535;
}

} // namespace Tavrel
