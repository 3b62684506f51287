/*
 * Removes and tests only the space character, working on a view so that a new string is built only
 * when something was cut.
 */
#include "mailcore/sending/SpaceTrim.h"

namespace Mailcore {

QString SpaceTrim::Trim(const QString& text) {
    const QStringView trimmed = Trim(QStringView(text));
    // When nothing was trimmed, the input itself is returned.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QStringView SpaceTrim::Trim(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    // The first loop has already stopped at last for an all-space text, so this loop does nothing
    // and " " gives an empty slice.
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.sliced(first, last - first);
}

bool SpaceTrim::IsBlank(const QString& text) {
    for (const QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace Mailcore
