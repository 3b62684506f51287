/*
 * Keeps the macros file. It tops the file up with the twenty default macro lines when it is short,
 * lists the captions shown by the macro menu, and fills the four "My" macros from the default
 * account line. Each line splits at Tabs into name, value, category and kind. LoadMacroMenu runs
 * the top-up before it reads. Each write is a single LineFile::Edit rewrite.
 */
#include "mailcore/services/MacroStore.h"

#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/RecordField.h"
#include "mailcore/schedule/LineFile.h"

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

// This order becomes the file order of a new file. "D" marks the recipient and date and time
// macros, and "U" marks the user's own macros.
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

// A menu item needs all four fields. A "U" line whose value is empty or only spaces stays hidden,
// so the "My" defaults appear only once they have a value.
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
        // The value is a single space, which IsBlank counts as no value. For example, "{My
        // Website}" becomes "{My Website}\t \tMy Information\tU".
        lines << QString::fromLatin1(macro.name) + Tab + u' ' + Tab +
                     QString::fromLatin1(macro.category) + Tab + QString::fromLatin1(macro.kind);
    }
    return lines;
}

bool MacroStore::IsBlank(const QString& value) {
    // This is also true for the empty text, since all_of over no characters holds.
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c == u' '; });
}

bool MacroStore::TopUp() const {
    // One rewrite under the lock: a crash adds all twenty lines or none, and two processes
    // topping up at once do not add them twice.
    if (Fundal::TxtFile().GetLineQty(file_) >= MinLineQty)
        return true;
    return Fundal::LineFile::Edit(
        file_,
        [](QStringList& lines, qint32 pieceCount) {
            // The count is tested again on the count the edit saw. This way a file that another
            // process topped up after the first check does not get the defaults twice.
            if (pieceCount < MinLineQty)
                lines << DefaultLines();
            return true;
        },
        true);
}

QStringList MacroStore::LoadMacroMenu() const {
    ErrorPolicy::Check(TopUp(), QStringLiteral("add the default macros to ") + file_);
    QStringList captions;
    for (const QString& line : LineFile::Read(file_).value_or(QStringList())) {
        const QStringList fields = line.split(Tab);
        if (Listed(fields))
            captions << fields[0];
    }
    return captions;
}

bool MacroStore::UpdateMyMacros(const QString& defaultAccountLine) const {
    const QStringList account = defaultAccountLine.split(Tab);
    // An account line without its address field changes nothing and gives true.
    if (account.size() < 8)
        return true;
    const QString display = RecordField::Blanked(account[6]);
    // The first name is the text before the first space, and the last name is the text after the
    // last space. For example, "Ann Lee Smith" gives "Ann" and "Smith". A display name with no
    // space fills both with the whole name.
    const qsizetype first = display.indexOf(u' ');
    const qsizetype last = display.lastIndexOf(u' ');
    const std::array<std::pair<QString, QString>, 4> refreshed{{
        {QStringLiteral("{My First Name}"), first < 0 ? display : display.left(first)},
        {QStringLiteral("{My Last Name}"), last < 0 ? display : display.mid(last + 1)},
        {QStringLiteral("{My Full Name}"), display},
        {QStringLiteral("{My Email Address}"), RecordField::Blanked(account[7])},
    }};
    // All four in one rewrite, so a crash cannot lose a line between its delete and its append.
    return Fundal::LineFile::Edit(file_, [&](QStringList& lines, qint32) {
        // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
        for (const auto& entry : refreshed) {
            const QString& name = entry.first;
            const QString& value = entry.second;
            // The first non-empty line that contains the name anywhere decides. If its value field
            // exists and is not blank, the user's value stays and this macro is skipped.
            const auto found = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
                return !line.isEmpty() && line.contains(name);
            });
            const QStringList fields = found == lines.end() ? QStringList() : found->split(Tab);
            if (fields.size() > 1 && !IsBlank(fields[1]))
                continue;
            // Every line whose first field is exactly the name is removed. Then one new "U" line
            // is appended, so the refreshed macro ends the file once.
            lines.removeIf([&](const QString& line) { return line.section(Tab, 0, 0) == name; });
            lines << name + Tab + value + Tab + MyInformation + Tab + u'U';
        }
        return true;
    });
}

} // namespace Mailcore
