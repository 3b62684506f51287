#include "app/editor/DefaultFont.h"

#include "app/editor/HtmlCommand.h"
#include "app/editor/HtmlEditor.h"

namespace Tavrel {

namespace {

// The CSS sizes that the HTML font sizes 1 to 7 show as.
constexpr const char* CssSizes[] = {"x-small", "small",    "medium",   "large",
                                    "x-large", "xx-large", "xxx-large"};

} // namespace

QString DefaultFont::HtmlSize(const QString& points) {
    static const char* const sizes[] = {"8", "10", "12", "14", "18", "24", "36"};
    for (int i = 0; i < 7; ++i)
        if (points == QLatin1String(sizes[i]))
            return QString::number(i + 1);
    return {};
}

QString DefaultFont::CssFamily(const QString& name) {
    QString family = name;
    family.remove(u'"').remove(u'\\');
    return u'"' + family + u'"';
}

void DefaultFont::Apply(HtmlEditor& editor, const QString& name, const QString& points,
                        qsizetype htmlSize) {
    // About a second's work on a busy machine.
    constexpr qsizetype kTextFontLimit = 64 * 1024;
    const QString size = HtmlSize(points);
    if (htmlSize <= kTextFontLimit) {
        editor.KeepSelection();
        editor.ExecCommand(HtmlCommand::SelectAll);
        editor.ExecCommand(HtmlCommand::FontName, HtmlCommand::DefaultBehaviour, name);
        editor.ExecCommand(HtmlCommand::FontSize, HtmlCommand::DontPrompt, size);
    }
    // The body itself carries the font too, so an empty body and every new line take it.
    if (!name.trimmed().isEmpty())
        editor.SetBodyStyle(QStringLiteral("font-family"), CssFamily(name));
    if (!size.isEmpty())
        editor.SetBodyStyle(QStringLiteral("font-size"), QLatin1String(CssSizes[size.toInt() - 1]));
    if (htmlSize <= kTextFontLimit)
        editor.RestoreSelection();
}

} // namespace Tavrel
