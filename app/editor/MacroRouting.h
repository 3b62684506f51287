#pragma once

namespace Tavrel {

// Where Insert > Macro puts a macro's name.
class MacroRouting {
public:
    enum class Target { SignBox, Subject, Source, RichBody, PlainBody };

    struct State {
        bool optionsShown = false;   // the options dialog is open over the window
        bool subjectFocused = false; // the subject box holds the focus
        bool richBody = false;
        bool sourceShown = false; // the rich body shows its HTML source
    };

    // The options dialog's signature box first, then the focused subject, then the body: the
    // source box while the rich body shows it (the next switch to Design reads the source, so
    // a name put into the hidden editor would be lost), else the rich or the plain body.
    static Target Route(const State& state);
};

} // namespace Tavrel
