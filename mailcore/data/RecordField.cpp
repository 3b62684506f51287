#include "mailcore/data/RecordField.h"

namespace Mailcore {

QString RecordField::Blanked(const QString& value) {
    QString text = value;
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

QString RecordField::Trimmed(const QString& value) {
    const QString text = Blanked(value);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace Mailcore
