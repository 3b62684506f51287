#include "mailcore/data/InputPrompts.h"

#include "foundation/TxtFile.h"
#include "platform/charset/Ansi.h"

#include <QFile>
#include <QRegularExpression>

namespace Mailcore {

bool InputPrompts::IsBlank(const QString& text) {
    return TrimSpaces(text).isEmpty();
}

QString InputPrompts::TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

QStringList InputPrompts::Read(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList entries = Platform::Ansi::Decode(in.readAll()).split(lineEnd);
    entries.removeIf([](const QString& line) { return IsBlank(line); });
    return entries;
}

bool InputPrompts::Save(const QString& file, const QString& to, const QString& cc,
                        const QString& bcc) {
    const auto box = [](QString text) {
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        return TrimSpaces(text);
    };
    QString joined = box(to) + u',' + box(cc) + u',' + box(bcc);
    if (joined.endsWith(u','))
        joined.chop(1);
    const Fundal::TxtFile lines;
    bool ok = true;
    for (const QString& part : joined.split(u',')) {
        const QString entry = TrimSpaces(part);
        if (entry.isEmpty() || lines.FindLine(file, entry))
            continue;
        ok = lines.AppendLine(file, entry) && ok;
    }
    return ok;
}

} // namespace Mailcore
