#pragma once

#include "platform/ui/MessageBoxSeam.h"

#include <QString>

namespace Tavrel {

// The settings dialogs' message boxes: the text of a message key, titled with the program's
// name, optionally after a quoted name ("'name' text").
class MessageKeys {
public:
    using Style = Platform::MessageBoxSeam::Style;
    using Answer = Platform::MessageBoxSeam::Answer;

    static constexpr auto Title = "Corvimo";

    static Answer Show(Style style, const QString& key);
    static Answer ShowAbout(Style style, const QString& name, const QString& key);
    static bool AskYes(const QString& key);
};

} // namespace Tavrel
