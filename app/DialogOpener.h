#pragma once

namespace Tavrel {

// The dialogs the main window's commands open, each modally over the main window.
enum class Dialog {
    Options,
    SelectRecipients,
    SaveRecipients,
    PromptManager,
    Macros,
    Templates,
    Schedule,
    Export,
    Import,
};

// How the main window reaches its dialogs. A command whose dialog is not Available stays
// disabled. Tests use a recording fake.
class DialogOpener {
public:
    virtual ~DialogOpener() = default;

    virtual bool Available(Dialog dialog) const = 0;
    // Shows the dialog modally and returns when it closes; page selects the options dialog's tab.
    virtual void Show(Dialog dialog, int page = 0) = 0;
};

} // namespace Tavrel
