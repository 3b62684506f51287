#include "mailcore/data/InputPrompts.h"

#include "foundation/TxtFile.h"
#include "platform/charset/Ansi.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace Mailcore {

InputPrompts::InputPrompts(QString promptsFile) : file_(std::move(promptsFile)) {}

QString InputPrompts::OneLine(QString value) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    return value.replace(breaks, QStringLiteral(" "));
}

QStringList InputPrompts::ReadPrompts() const {
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList prompts;
    for (const QString& line :
         Platform::Ansi::Decode(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (!line.trimmed().isEmpty())
            prompts << line;
    }
    return prompts;
}

void InputPrompts::SavePrompts(const QStringList& boxTexts) const {
    QFile file(file_);
    QSet<QString> held;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString& line :
             Platform::Ansi::Decode(file.readAll()).split(QStringLiteral("\r\n")))
            held.insert(line);
    }
    const Fundal::TxtFile txt;
    for (const QString& box : boxTexts) {
        for (const QString& piece : box.split(u',')) {
            const QString entry = OneLine(piece).trimmed();
            if (entry.isEmpty() || held.contains(entry))
                continue;
            txt.AppendLine(file_, entry);
            held.insert(entry);
        }
    }
}

} // namespace Mailcore
