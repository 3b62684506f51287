#include "mailcore/services/MacroStore.h"

#include "foundation/FileSystemObject.h"
#include "foundation/TxtFile.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Mailcore {

namespace {

constexpr QLatin1StringView Tab("\t");
constexpr QLatin1StringView MyInformation("My Information");

struct DefaultMacro {
    const char* name;
    const char* category;
    const char* kind;
};

constexpr std::array<DefaultMacro, 20> Defaults{{
    {"{First Name of The Recipient}", "Recipient Information", "D"},
    {"{Last Name of The Recipient}", "Recipient Information", "D"},
    {"{Full Name of The Recipient}", "Recipient Information", "D"},
    {"{Email Address of The Recipient}", "Recipient Information", "D"},
    {"{Long Date}", "Sending Date and Time", "D"},
    {"{Short Date}", "Sending Date and Time", "D"},
    {"{Long Time}", "Sending Date and Time", "D"},
    {"{Short Time}", "Sending Date and Time", "D"},
    {"{Long Date and Time}", "Sending Date and Time", "D"},
    {"{Short Date and Time}", "Sending Date and Time", "D"},
    {"{My First Name}", "My Information", "U"},
    {"{My Last Name}", "My Information", "U"},
    {"{My Full Name}", "My Information", "U"},
    {"{My Email Address}", "My Information", "U"},
    {"{My Website}", "My Information", "U"},
    {"{My Company Name}", "My Information", "U"},
    {"{My Tel No.}", "My Information", "U"},
    {"{My Mobile Phone}", "My Information", "U"},
    {"{My Fax No.}", "My Information", "U"},
    {"{My Bank Account}", "My Information", "U"},
}};

bool Listed(const QStringList& fields) {
    if (fields.size() < 4)
        return false;
    return !(fields[3] == u"U" && MacroStore::IsBlank(fields[1]));
}

} // namespace

MacroStore::MacroStore(QString macrosFile) : file_(std::move(macrosFile)) {}

QStringList MacroStore::DefaultLines() {
    QStringList lines;
    for (const DefaultMacro& macro : Defaults) {
        lines << QString::fromLatin1(macro.name) + Tab + u' ' + Tab +
                     QString::fromLatin1(macro.category) + Tab + QString::fromLatin1(macro.kind);
    }
    return lines;
}

bool MacroStore::IsBlank(const QString& value) {
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c == u' '; });
}

QStringList MacroStore::LoadMacroMenu() const {
    const Fundal::TxtFile txt;
    if (txt.GetLineQty(file_) < MinLineQty) {
        for (const QString& line : DefaultLines())
            txt.AppendLine(file_, line);
    }
    QStringList captions;
    auto stream = Fundal::FileSystemObject().OpenTextFile(file_);
    if (!stream)
        return captions;
    while (!stream->AtEndOfStream()) {
        const QStringList fields = stream->ReadLine().split(Tab);
        if (Listed(fields))
            captions << fields[0];
    }
    return captions;
}

void MacroStore::UpdateMyMacros(const QString& defaultAccountLine) const {
    const QStringList account = defaultAccountLine.split(Tab);
    if (account.size() < 8)
        return;
    const QString display = account[6];
    const qsizetype first = display.indexOf(u' ');
    const qsizetype last = display.lastIndexOf(u' ');
    const std::array<std::pair<QString, QString>, 4> refreshed{{
        {QStringLiteral("{My First Name}"), first < 0 ? display : display.left(first)},
        {QStringLiteral("{My Last Name}"), last < 0 ? display : display.mid(last + 1)},
        {QStringLiteral("{My Full Name}"), display},
        {QStringLiteral("{My Email Address}"), account[7]},
    }};
    const Fundal::TxtFile txt;
    for (const auto& [name, value] : refreshed) {
        const QStringList found = txt.GetLineStrByFind(file_, name, true).split(Tab);
        if (found.size() > 1 && !IsBlank(found[1]))
            continue;
        txt.DeleteLine(file_, name, Tab, 0);
        txt.AppendLine(file_, name + Tab + value + Tab + MyInformation + Tab + u'U');
    }
}

} // namespace Mailcore
