// What a sealed password field gives when its key is missing, damaged or another one, and what
// the scripted server is offered then: never the sealed text.
#include "SafetyHome.h"

#include "foundation/Registry.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/ConnectionTests.h"
#include "platform/dataprotect/DataProtect.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/peers/SmtpServer.h"

#include <QFile>

using Mailcore::PasswordField;
using Platform::DataProtect;

namespace {

class PasswordKeys : public SafetyHome {
protected:
    void SetUp() override {
        SafetyHome::SetUp();
        Mailcore::Tips::Folder(Home()); // no tips.dll: a report is its message key
        PasswordField::SetReporter([this](const QString& text) { reports << text; });
        PasswordField::ResetReports();
    }
    void TearDown() override {
        PasswordField::SetReporter([](const QString&) {});
        Mailcore::Tips::Folder(QString());
        SafetyHome::TearDown();
    }

    // An account line that logs on as user with the given password field.
    static QString AccountLine(quint16 port, const QString& user, const QString& field) {
        return QStringList{"127.0.0.1", QString::number(port), "N", "Y", user,    field,
                           "Ann",       "ann@example.org",     "",  "",  "/SAEND"}
            .join(u'\t');
    }

    QStringList reports;
};

// Sealed with the key of another config folder.
QString SealedElsewhere(const QString& folder, const QString& password) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
    const QString field = PasswordField::Protect(password).value_or(QString());
    qputenv("XDG_CONFIG_HOME", saved);
    return field;
}

} // namespace

TEST_F(PasswordKeys, UnopenableFieldsReadEmptyAreReportedAndNeverSent) {
    const QString sealed = *PasswordField::Protect("secret");
    ASSERT_TRUE(sealed.startsWith(PasswordField::Prefix));
    const QString elsewhere = SealedElsewhere(Home() + "/other", "secret");
    ASSERT_TRUE(elsewhere.startsWith(PasswordField::Prefix));
    Write(Mailcore::DataFolders::Paths().psSMTPFile,
          (AccountLine(25, "u", sealed) + "\r\n").toLatin1());
    const QString keyFile = DataProtect::KeyFile();
    const QByteArray key = Read(keyFile);
    QString changed = sealed;
    changed[changed.size() - 5] = changed[changed.size() - 5] == u'A' ? u'B' : u'A';

    const struct {
        const char* name;
        QString field;
        std::function<void()> keyChange;
        const char* report;
    } cases[] = {
        {"sound", sealed, [] {}, ""},
        {"one character changed", changed, [] {}, "PASSWORD_UNREADABLE"},
        {"cut", sealed.left(sealed.size() - 8), [] {}, "PASSWORD_UNREADABLE"},
        {"another config folder", elsewhere, [] {}, "PASSWORD_UNREADABLE"},
        {"key missing", sealed, [&] { QFile::remove(keyFile); }, "PASSWORD_KEY_MISSING"},
        {"key of 31 bytes", sealed, [&] { Write(keyFile, key.left(31)); }, "PASSWORD_KEY_BAD"},
        {"key readable by others", sealed,
         [&] { QFile::setPermissions(keyFile, QFile::permissions(keyFile) | QFile::ReadOther); },
         "PASSWORD_KEY_BAD"},
    };
    QMap<QString, QString> users;
    for (int i = 0; i < int(std::size(cases)); ++i)
        users.insert(QStringLiteral("user%1").arg(i), cases[i].field);
    Peers::SmtpServer server({.authRequired = true, .users = users});
    ASSERT_TRUE(server.isRunning());

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        Write(keyFile, key);
        QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
        c.keyChange();
        const QByteArray keyBefore = Read(keyFile);
        reports.clear();
        PasswordField::ResetReports();
        const bool sound = QByteArray(c.report).isEmpty();
        EXPECT_EQ(PasswordField::Read(c.field), sound ? "secret" : "");
        EXPECT_EQ(PasswordField::Read(c.field), sound ? "secret" : "");
        EXPECT_EQ(reports, sound ? QStringList() : QStringList{c.report}) << "reported once";
        // The server would take the sealed text itself as the password: it must not get it.
        const QString user = QStringLiteral("user%1").arg(i);
        EXPECT_FALSE(Mailcore::ConnectionTests().TestSMTPAccount(
            AccountLine(server.port(), user, c.field), {}));
        if (QByteArray(c.report) == "PASSWORD_KEY_BAD") {
            // An unusable key is never replaced, and no password can be sealed.
            EXPECT_EQ(PasswordField::Protect("new"), std::nullopt);
            EXPECT_EQ(Read(keyFile), keyBefore);
        } else if (QByteArray(c.report) == "PASSWORD_KEY_MISSING") {
            // A password typed anew gets a new key; the lost key's field stays unreadable.
            const auto retyped = PasswordField::Protect("new");
            ASSERT_TRUE(retyped);
            EXPECT_EQ(PasswordField::Read(*retyped), "new");
            EXPECT_EQ(PasswordField::Read(c.field), "");
        }
    }
}

TEST_F(PasswordKeys, KeyAndConfigFolderAreTheUsersAlone) {
    ASSERT_TRUE(PasswordField::Protect("secret"));
    const QFileInfo key(DataProtect::KeyFile());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(key.absolutePath()).permissions() & 0x0077, 0);
    // The registry store beside it is the user's alone too, also after another mode was set.
    const QString store = Platform::RegistryStore::FilePath();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Fundal::Registry().WriteRegKey(Fundal::Registry::REG_SZ,
                                                   Fundal::Registry::HKEY_CURRENT_USER,
                                                   "Software\\Zelo", "v", QString::number(i)));
        EXPECT_EQ(QFileInfo(store).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        QFile::setPermissions(store, QFile::permissions(store) | QFile::ReadOther);
    }
    // A lost key is made anew when a password is typed.
    QFile::remove(key.filePath());
    EXPECT_TRUE(PasswordField::Protect("again"));
    EXPECT_TRUE(reports.isEmpty());
}
