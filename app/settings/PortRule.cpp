#include "app/settings/PortRule.h"

#include <QLocale>

#include <cmath>

namespace Tavrel {

bool PortRule::Accepts(const QString& text) {
    if (text.isEmpty())
        return true;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return false;
    const double port = std::round(value);
    return port >= 1 && port <= 65535;
}

} // namespace Tavrel
