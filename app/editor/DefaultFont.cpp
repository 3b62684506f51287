#include "app/editor/DefaultFont.h"

#include "app/editor/HtmlCommand.h"
#include "app/editor/HtmlEditor.h"

#include <QCoreApplication>

namespace Tavrel {

QString DefaultFont::HtmlSize(const QString& points) {
    static const char* const sizes[] = {"8", "10", "12", "14", "18", "24", "36"};
    for (int i = 0; i < 7; ++i)
        if (points == QLatin1String(sizes[i]))
            return QString::number(i + 1);
    return {};
}

void DefaultFont::Apply(HtmlEditor& editor, const QString& name, const QString& points) {
    const QString size = HtmlSize(points);
    // Input waits: a key typed meanwhile must not overtake the one being handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const HtmlEditor::TextRange kept = editor.Selection();
    editor.ExecCommand(HtmlCommand::SelectAll);
    editor.ExecCommand(HtmlCommand::FontName, HtmlCommand::DefaultBehaviour, name);
    editor.ExecCommand(HtmlCommand::FontSize, HtmlCommand::DontPrompt, size);
    editor.Select(kept);
}

} // namespace Tavrel
