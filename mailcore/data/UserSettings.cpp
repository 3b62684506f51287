#include "mailcore/data/UserSettings.h"

#include "platform/ini/IniFile.h"

#include <QStandardPaths>

#include <utility>

namespace Mailcore {

namespace {

// Keys and their built-in defaults; add a row for each new setting.
constexpr std::pair<const char*, const char*> Defaults[] = {
    {"CompanyURL", "https://www.zelo.example/"},
    {"HelpBase", "https://www.zelo.example/help/"},
    // The Help menu's pages, mail drafts and update check.
    {"SiteBase", "https://www.zelo.example/corvimo/"},
    {"ProductPage", "https://www.zelo.example/corvimo/"},
    {"BlogURL", "https://blog.zelo.example"},
    {"MakerURL", "https://www.zelo.example/"},
    {"SupportEmail", "support@zelo.example"},
    // Empty: no update check is made. Must be an https address ending in "/".
    {"UpdateBase", ""},
    {"DownloadPage", "https://www.zelo.example/corvimo/download.htm"},
    // The user's contacts program; empty: the contacts commands stay disabled.
    {"ContactsProgram", ""},
    // The web server a proxy test asks the proxy to reach.
    {"ProxyTestHost", "www.example.com"},
    {"ProxyTestPort", "80"},
    // The web-mail presets of the options dialog's add menu.
    {"Preset1Server", "smtp.gmail.com"},
    {"Preset1Domain", "gmail.com"},
    {"Preset2Server", "smtp-mail.outlook.com"},
    {"Preset2Domain", "outlook.com"},
};

} // namespace

QString UserSettings::Default(const QString& key) {
    for (const auto& [name, value] : Defaults)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    return {};
}

QString UserSettings::Value(const QString& key) {
    const QString set = Platform::IniFile::Read(FilePath(), QString::fromLatin1(Section), key);
    return set.isEmpty() ? Default(key) : set;
}

QString UserSettings::FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zelo/Korb/settings.ini");
}

} // namespace Mailcore
