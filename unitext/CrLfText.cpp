/*
 * Maps between editor text, which holds one break character per line, and interface text, where
 * each break is CR LF and counts as two. ToEditor folds CR LF, lone CR and LF into LF, and
 * ToInterface expands each LF or paragraph separator back into CR LF. The position functions shift
 * a position by one for each break before it. WholeCut keeps a cut from landing inside a surrogate
 * pair or a CR LF.
 */
#include "unitext/CrLfText.h"

namespace Lumitext {
namespace {

bool IsBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == u'\n';
}

} // namespace

QString CrLfText::ToEditor(const QString& text) {
    QString result = text;
    // CR LF must be replaced first; otherwise its CR would become a second, extra break at the
    // next step.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

QString CrLfText::ToInterface(const QString& raw) {
    QString result;
    // Reserves room for roughly one break every 16 characters; this only affects capacity, not the
    // result.
    result.reserve(raw.size() + raw.size() / 16);
    for (QChar c : raw) {
        if (IsBreak(c))
            result.append(QLatin1String("\r\n"));
        else
            result.append(c);
    }
    return result;
}

int CrLfText::ToInterfacePosition(const QString& raw, int editorPosition) {
    const int end = std::clamp(editorPosition, 0, static_cast<int>(raw.size()));
    int breaks = 0;
    for (int i = 0; i < end; ++i)
        breaks += IsBreak(raw.at(i)) ? 1 : 0;
    // For example, raw "a\nb" at editor position 2 (before "b") has one break in front of it,
    // giving 3, the position after "a\r\n".
    return end + breaks;
}

int CrLfText::ToEditorPosition(const QString& raw, int interfacePosition) {
    int position = 0;
    for (int i = 0; i < raw.size(); ++i) {
        const int width = IsBreak(raw.at(i)) ? 2 : 1;
        // For example, raw "a\nb" at interface position 2 falls inside the CR LF, which spans
        // positions 1 to 3. At i = 1, 1 + 2 > 2, so the result is 1, the break itself.
        if (position + width > interfacePosition)
            return i;
        position += width;
    }
    return static_cast<int>(raw.size());
}

int CrLfText::InterfaceLength(const QString& raw) {
    return ToInterfacePosition(raw, static_cast<int>(raw.size()));
}

int CrLfText::WholeCut(const QString& text, int at) {
    if (at <= 0 || at >= text.size())
        return at;
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    const bool splitsPair = before.isHighSurrogate() && after.isLowSurrogate();
    const bool splitsBreak = before == u'\r' && after == u'\n';
    // For example, "x\r\ny" cut at 2 would separate CR from LF, so the cut moves back to 1, before
    // the CR.
    return splitsPair || splitsBreak ? at - 1 : at;
}

} // namespace Lumitext
