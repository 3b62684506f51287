#include "app/editor/BackgroundSound.h"

#include "app/editor/HtmlEditor.h"
#include "smtp/PictureSource.h"

#include <cmath>

namespace Tavrel {

QString BackgroundSound::RemoveFirst(const QString& html) {
    const qsizetype start = html.indexOf(QLatin1String("<BGSOUND"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return html;
    const qsizetype end = html.indexOf(u'>', start);
    if (end < 0)
        return html;
    return html.left(start) + html.mid(end + 1);
}

std::optional<QString> BackgroundSound::LoopText(double count) {
    if (!std::isfinite(count))
        return std::nullopt;
    const double rounded = std::nearbyint(count); // the default rounding: half to even
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    if (rounded == 0)
        return QStringLiteral("infinite");
    return QString::number(static_cast<int>(rounded));
}

// The count is checked before the old sound goes, so a refused count changes nothing. The
// path is escaped, so a quote or "<" in a file name cannot end the attribute or the element.
std::optional<QString> BackgroundSound::Insert(const QString& html, const QString& soundPath,
                                               double count) {
    const std::optional<QString> loop = LoopText(count);
    if (!loop)
        return std::nullopt;
    const QString text = RemoveFirst(html);
    const QString element = QStringLiteral("<BGSOUND src=\"") +
                            Qpx::PictureSource::ReferenceTo(soundPath).toHtmlEscaped() +
                            QStringLiteral("\" loop=") + *loop + u'>';
    const qsizetype body = text.indexOf(QLatin1String("</body>"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return text + QStringLiteral("\r\n") + element + QStringLiteral("\r\n");
    return text.left(body) + QStringLiteral("\r\n") + element + QStringLiteral("\r\n") +
           text.mid(body + 7);
}

bool BackgroundSound::Apply(HtmlEditor& editor, const QString& soundPath, double count,
                            std::function<void()> applied) {
    if (!LoopText(count))
        return false;
    // A document the editor did not give is left as it is.
    editor.ReadDocument([&editor, soundPath, count, applied](const std::optional<QString>& html) {
        if (!html)
            return;
        editor.SetDocumentHtml(*Insert(*html, soundPath, count));
        if (applied)
            applied();
    });
    return true;
}

void BackgroundSound::Remove(HtmlEditor& editor, std::function<void()> removed) {
    editor.ReadDocument([&editor, removed](const std::optional<QString>& html) {
        if (!html)
            return;
        const QString without = RemoveFirst(*html);
        if (without == *html)
            return;
        editor.SetDocumentHtml(without);
        if (removed)
            removed();
    });
}

} // namespace Tavrel
