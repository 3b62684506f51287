#pragma once

#include <QString>

namespace Tavrel {

// The one place of the program's version; every version text is made from it.
struct Version {
    static constexpr auto Number = "5.22";
    static constexpr auto Build = "075";

    // "Version 5.22 (Build 075)"
    static QString Text() {
        return QStringLiteral("Version %1 (Build %2)")
            .arg(QLatin1String(Number), QLatin1String(Build));
    }
};

} // namespace Tavrel

namespace Tavrel {

// The application title: message boxes and the notification-area tip.
constexpr auto AppTitle = "Corvimo";

} // namespace Tavrel
