#include "mailcore/data/InputPrompts.h"

#include "foundation/TxtFile.h"
#include "mailcore/schedule/LineFile.h"
#include "mailcore/sending/SpaceTrim.h"

#include <QRegularExpression>
#include <QSet>

namespace Mailcore {

namespace {

// The file's lines: CR LF, a lone CR or a lone LF ends one.
QStringList Lines(const QString& file) {
    return LineFile::Read(file).value_or(QStringList());
}

} // namespace

InputPrompts::InputPrompts(QString promptsFile) : file_(std::move(promptsFile)) {}

QString InputPrompts::OneLine(QString value) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    return value.replace(breaks, QStringLiteral(" "));
}

QStringList InputPrompts::ReadPrompts() const {
    QStringList prompts;
    for (const QString& line : Lines(file_))
        if (!SpaceTrim::IsBlank(line))
            prompts << line;
    return prompts;
}

void InputPrompts::SavePrompts(const QStringList& boxTexts) const {
    const QStringList lines = Lines(file_);
    QSet<QString> held(lines.cbegin(), lines.cend());
    const Fundal::TxtFile txt;
    for (const QString& box : boxTexts) {
        for (const QString& piece : box.split(u',')) {
            const QString entry = SpaceTrim::Trim(OneLine(piece));
            if (entry.isEmpty() || held.contains(entry))
                continue;
            txt.AppendLine(file_, entry);
            held.insert(entry);
        }
    }
}

} // namespace Mailcore
