#pragma once

#include <QObject>

#include <functional>

namespace Tavrel {

class HtmlEditor;

// Marks the message changed on every edit of the rich body (typing, commands, paste, drops).
// The program's own changes (loading, the body switch, the default font) run through
// AsProgram and mark nothing; the editor reports each change before its call returns, so
// none arrives after the caller has cleared the flag.
class RichBodyChanges : public QObject {
    Q_OBJECT

public:
    RichBodyChanges(HtmlEditor& editor, std::function<void()> markChanged);

    void AsProgram(const std::function<void()>& change);

private:
    std::function<void()> m_MarkChanged;
    int m_ProgramChanges = 0;
};

} // namespace Tavrel
