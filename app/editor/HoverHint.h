#pragma once

#include <QString>

#include <optional>

namespace Tavrel {

// The status bar's panel 1 while the pointer moves over a control.
class HoverHint {
public:
    static constexpr auto SendingText =
        " Sending email, please click here to display the progress...";
    static constexpr auto ReadyText = " Ready.";

    // The panel's new text for a control's tool tip: the tool tip after a blank, or " Ready."
    // for a blank one; none while the panel shows the sending text.
    static std::optional<QString> Text(const QString& panelText, const QString& toolTip);
};

} // namespace Tavrel
