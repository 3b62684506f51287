/*
 * Helpers that turn colour values into HTML colour text, compare values across numeric types,
 * count the files below a folder recursively, resolve links to targets and check they exist, and
 * turn day and month numbers into English abbreviations. Comparison goes through AsNumber and
 * IsText: numbers of any integer or floating type compare by value, texts compare exactly, and
 * anything else never matches.
 */
#include "foundation/GenFuns.h"

#include "platform/folders/SpecialFolders.h"
#include "platform/ini/IniFile.h"
#include "platform/wait/Waiter.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <optional>

namespace Fundal {
namespace {

// A value as the comparison sees it: a number, a text, or nothing comparable.
std::optional<double> AsNumber(const QVariant& value) {
    // Only Bool and the listed numeric types count as numbers; a numeric string such as "5" is
    // text, so it never equals the number 5.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0; // True is -1, as the callers count it
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

bool IsText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

bool Equal(const QVariant& a, const QVariant& b) {
    const auto x = AsNumber(a);
    const auto y = AsNumber(b);
    // Two numbers compare as doubles, so Int 1 equals Double 1.0 and True equals -1.
    if (x && y)
        return *x == *y;
    // Otherwise both must be QString with identical text; a number against a text never matches.
    return IsText(a) && IsText(b) && a.toString() == b.toString();
}

qint32 CountFiles(const QString& path) {
    const QDir dir(path);
    auto count =
        static_cast<qint32>(dir.entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    // Linked folders are not followed, so a link loop cannot run forever.
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& folder : folders)
        count += CountFiles(dir.filePath(folder));
    // Pending events are processed once per folder counted, including each subfolder's own call.
    Platform::Waiter::ProcessPendingEvents();
    return count;
}

// The target of a symbolic link, or the URL of a .desktop link.
QString ShortcutTarget(const QString& shortcut) {
    const QFileInfo info(shortcut);
    // A symbolic link gives its target path without the file being read; whether that target
    // exists is checked by the caller.
    if (info.isSymLink())
        return info.symLinkTarget();
    if (!info.isFile())
        return {};
    // Any other file is read as an INI-style file for the URL key of its "Desktop Entry" section;
    // a file URL becomes a local path, and any other text is returned as written.
    const QString url =
        Platform::IniFile::Read(shortcut, QStringLiteral("Desktop Entry"), QStringLiteral("URL"));
    const QUrl parsed(url);
    return parsed.isLocalFile() ? parsed.toLocalFile() : url;
}

} // namespace

QString GenFuns::LongToHTMLColor(qint32 Color) const {
    // The colour's low byte is red, the next green, the third blue, and the highest byte is
    // ignored: 0x00FF8000 gives red 00, green 80, blue FF, so "#0080FF".
    const auto value = static_cast<quint32>(Color);
    return QStringLiteral("#%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool GenFuns::InVar(const QVariant& Target, const QVariantList& VarList) const {
    for (const QVariant& element : VarList) {
        if (Equal(Target, element))
            return true;
    }
    return false;
}

qint32 GenFuns::GetFilesQty(const QString& Path) const {
    // A blank or whitespace-only path, or one that is no folder, gives -1, so callers can tell it
    // from an empty folder's 0.
    if (Path.trimmed().isEmpty() || !QFileInfo(Path).isDir())
        return -1;
    return CountFiles(Path);
}

bool GenFuns::CheckShortcut(const QString& Shortcut) const {
    const QString target = ShortcutTarget(Shortcut);
    return !target.isEmpty() && QFileInfo::exists(target);
}

QString GenFuns::GetSysTempPath() const {
    return Platform::SpecialFolders::MachineTempPath();
}

QString GenFuns::GetEnglishWeekday(qint16 WeekSN) const {
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (WeekSN < 1 || WeekSN > 7)
        return {};
    // WeekSN 1 reads index 0, "Sun"; the range check keeps the index within the seven names.
    return QString::fromLatin1(names[WeekSN - 1]);
}

QString GenFuns::GetEnglishShortMonth(qint16 MonthSN) const {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (MonthSN < 1 || MonthSN > 12)
        return {};
    // MonthSN 12 reads index 11, "Dec"; values outside 1 to 12 returned the empty text above.
    return QString::fromLatin1(names[MonthSN - 1]);
}

} // namespace Fundal
