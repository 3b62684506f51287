/*
 * Drives the add and edit dialogs for SMTP accounts, proxies and senders with real keystrokes,
 * then checks what lands in their data files. A table of kinds pairs each dialog with a factory, a
 * typing routine, its data file, the tab-separated field that the last typed box fills and its
 * Save & Add key, so one loop covers all three dialogs. Each test types into a dialog, presses Alt
 * with a letter or Esc, and reads back the file lines and any message boxes through the Lines and
 * TakeBoxes helpers from the SettingsHome header. The password test seals a password while
 * XDG_CONFIG_HOME points elsewhere, imports it with a matching options file, and checks that
 * typing the password again rewrites both the record and its Default option.
 */
#include "SettingsHome.h"

#include "app/settings/ListRows.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "app/settings/frmPubSender.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/transfer/DataImport.h"
#include "mailcore/widgets/RecordListLoader.h"
#include "platform/dataprotect/DataProtect.h"
#include "tests/app/support/FakeMainWindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Tavrel;

namespace {

// Shorthand for the shared data folder paths; the file members of Kind refer into the object
// returned here.
const auto& Paths() {
    return Mailcore::DataFolders::Paths();
}

// An add dialog of one record kind, and the box that last takes the user's typing.
struct Kind {
    const char* name;
    // Creates the dialog over the given list; each entry titles it with that dialog class's add
    // caption.
    std::function<std::unique_ptr<DetailDialog>(QTreeWidget*)> open;
    // Fills the dialog as typed; the focus ends in the returned box.
    std::function<QLineEdit*(DetailDialog&)> type;
    // A reference into the shared paths object; the first test removes this file before each run
    // and reads back its lines afterwards.
    const QString& file;
    int typedField; // the record field the last box fills
    // Pressed with Alt for Save & Add: A for accounts and proxies, S for senders; held as an int,
    // so the tests cast it back to Qt::Key.
    int saveAddKey;
};

// Selecting all first makes the keystrokes replace whatever the box held; returning the box lets a
// typing routine hand back its last box.
QLineEdit* Typed(QLineEdit* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
    return box;
}

// A function-local static, built on first call, so the lambdas and the references into Paths()
// live for every test.
const QList<Kind>& Kinds() {
    static const QList<Kind> kinds = {
        {"account",
         [](QTreeWidget* list) {
             auto d = std::make_unique<frmPubSMTP>(list);
             d->setWindowTitle(QString::fromLatin1(frmPubSMTP::AddCaption));
             return std::unique_ptr<DetailDialog>(std::move(d));
         },
         [](DetailDialog& d) {
             auto& smtp = static_cast<frmPubSMTP&>(d);
             Typed(smtp.txt(0), "smtp.example.org");
             Typed(smtp.txt(2), "anna");
             // The address box is typed last, so the focus is still in it when the key is pressed.
             return Typed(smtp.txt(5), "anna@example.org");
         },
         Paths().psSMTPFile, 7, Qt::Key_A},
        {"proxy",
         [](QTreeWidget* list) {
             auto d = std::make_unique<frmPubProxy>(list);
             d->setWindowTitle(QString::fromLatin1(frmPubProxy::AddCaption));
             return std::unique_ptr<DetailDialog>(std::move(d));
         },
         [](DetailDialog& d) {
             // The one typed text for a proxy is checked at field 1 of the saved line.
             return Typed(static_cast<frmPubProxy&>(d).txt(0), "anna@example.org");
         },
         Paths().psProxyFile, 1, Qt::Key_A},
        {"sender",
         [](QTreeWidget* list) {
             auto d = std::make_unique<frmPubSender>(list);
             d->setWindowTitle(QString::fromLatin1(frmPubSender::AddCaption));
             return std::unique_ptr<DetailDialog>(std::move(d));
         },
         [](DetailDialog& d) {
             auto& sender = static_cast<frmPubSender&>(d);
             Typed(sender.txtDisp(), "Anna");
             return Typed(sender.txtEmail(), "anna@example.org");
         },
         Paths().psSendersFile, 1, Qt::Key_S},
    };
    return kinds;
}

} // namespace

// Adds nothing; the tests use the helpers that come with the SettingsHome header.
class DetailKeys : public SettingsHome {};

// Alt with a button's letter, pressed with the focus in a box, runs the button as it goes
// down: the letter never reaches the box, and a short press whose Alt is let go before the
// letter counts the same.
TEST_F(DetailKeys, AltLetterInABoxStoresWhatWasTyped) {
    // Click sends press and release with Alt held; AltUpFirst releases the letter with no
    // modifier, as when Alt is let go before the letter.
    enum class Press { Click, AltUpFirst };
    for (const Kind& kind : Kinds()) {
        // true presses Alt+C, false the kind's Save & Add key; 3 kinds × 2 × 2 presses gives 12
        // runs.
        for (const bool close : {true, false}) {
            for (const Press press : {Press::Click, Press::AltUpFirst}) {
                // Names the run in any failure, e.g. "proxy Save & Add, Alt up first".
                SCOPED_TRACE(std::string(kind.name) + (close ? " Alt+C" : " Save & Add") +
                             (press == Press::Click ? "" : ", Alt up first"));
                // Each run starts with no data file, so exactly one line afterwards proves exactly
                // one save.
                QFile::remove(kind.file);
                QTreeWidget list;
                list.setColumnCount(3);
                const auto dialog = kind.open(&list);
                dialog->show();
                dialog->activateWindow();
                // Key presses reach the focused box only in the active window; without this the
                // focus check below would fail.
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
                QLineEdit* box = kind.type(*dialog);
                ASSERT_TRUE(box->hasFocus());
                const int key = close ? Qt::Key_C : kind.saveAddKey;
                if (press == Press::Click) {
                    QTest::keyClick(box, Qt::Key(key), Qt::AltModifier);
                } else {
                    QTest::keyPress(box, Qt::Key(key), Qt::AltModifier);
                    // The release carries no Alt, yet the action must already have run on the
                    // press.
                    QTest::keyRelease(box, Qt::Key(key), Qt::NoModifier);
                }
                // A stray letter reaching the box would be added to the address, so one line
                // holding exactly the typed address proves the letter was consumed.
                const QStringList lines = Lines(kind.file);
                ASSERT_EQ(lines.size(), 1);
                EXPECT_EQ(lines[0].split(u'\t').value(kind.typedField), "anna@example.org");
                // Saving raised no message box.
                EXPECT_EQ(TakeBoxes(), QStringList());
                EXPECT_EQ(dialog->isVisible(), !close);
                // Alt+C closes and accepts; Save & Add keeps the dialog open with its result still
                // Rejected.
                EXPECT_EQ(dialog->result(), close ? QDialog::Accepted : QDialog::Rejected);
                if (!close) { // ready for the next entry
                    EXPECT_TRUE(dialog->IsAddMode());
                }
            }
        }
    }
}

// Esc is the dialog's Close: nothing typed is stored.
TEST_F(DetailKeys, EscClosesWithoutStoring) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        QTreeWidget list;
        const auto dialog = kind.open(&list);
        dialog->show();
        QLineEdit* box = kind.type(*dialog);
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // No line written for this kind.
        EXPECT_EQ(Lines(kind.file), QStringList());
    }
}

// Accounts and proxies exported under another user come in with the options file that names
// their defaults. The password typed again re-seals the line; the default follows it, in the
// file and after a restart, though the running program loaded its options before the import.
TEST_F(DetailKeys, ReenteredPasswordKeepsTheDefault) {
    // otherConfig serves as the other user's configuration folder; exported holds the export tree
    // that the import reads.
    QTemporaryDir otherConfig, exported;
    const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
    // Seals "old" while XDG_CONFIG_HOME points at the empty temporary folder, then puts the own
    // value back.
    qputenv("XDG_CONFIG_HOME", otherConfig.path().toLocal8Bit());
    const QString sealed = *Mailcore::PasswordField::Protect(QStringLiteral("old"));
    qputenv("XDG_CONFIG_HOME", ownConfig);
    // The own configuration then starts with no key file.
    QFile::remove(Platform::DataProtect::KeyFile());
    // Installs a reporter that does nothing, so password reports during the test are dropped.
    Mailcore::PasswordField::SetReporter([](const QString&) {});
    Mailcore::Options::Shared().LoadOptions(); // before the import: no defaults

    // Eleven tab-separated fields; index 5 holds the sealed password and index 7 the address.
    const QString account = QStringList{"smtp.example.org",
                                        "25",
                                        "N",
                                        "Y",
                                        "anna",
                                        sealed,
                                        "Anna",
                                        "anna@example.org",
                                        "Anna",
                                        "anna@example.org",
                                        "/SAEND"}
                                .join(u'\t');
    // Seven fields, with the sealed password again at index 5.
    const QString proxy =
        QStringList{"Socks5", "proxy.example.org", "1080", "Y", "anna", sealed, "/PSEND"}.join(
            u'\t');
    // The export tree lays its data files out under KorbData/data.
    QDir().mkpath(exported.filePath("KorbData/data"));
    Write(exported.filePath("KorbData/data/smtp.dll"), (account + "\r\n").toUtf8());
    Write(exported.filePath("KorbData/data/proxy.dll"), (proxy + "\r\n").toUtf8());
    // Each Default option repeats the whole record line, so a rewritten record must also be
    // written here for the default to follow it.
    Write(exported.filePath("KorbData/data/options.dll"),
          ("[SMTP Account]\r\nDefault=" + account +
           "\r\n[Proxy Server]\r\nUse=True\r\nDefault=" + proxy + "\r\n")
              .toUtf8());
    // Imports the three groups; success is reported by the IMPORT_SUCC message key.
    ASSERT_EQ(Mailcore::DataImport(Paths())
                  .Run(Mailcore::DataImport::Source::Export, exported.path(),
                       {"SMTP Accounts", "Proxy Servers", "Settings"})
                  .MessageKey,
              QStringLiteral("IMPORT_SUCC"));
    // The imported default already matches the record line in the options file.
    ASSERT_EQ(OptionKey("SMTP Account", "Default"), account);

    // Per section: its options section name, data file, password box, and a factory that loads the
    // list and fills an edit dialog from a line.
    struct Case {
        const char* section;
        const QString& file;
        std::function<QLineEdit*(DetailDialog&)> password;
        std::function<std::unique_ptr<DetailDialog>(QTreeWidget*, const QString&)> open;
    };
    const Case cases[] = {
        {"SMTP Account", Paths().psSMTPFile,
         [](DetailDialog& d) { return static_cast<frmPubSMTP&>(d).txt(3); },
         [](QTreeWidget* list, const QString& line) {
             Mailcore::RecordListLoader::LoadSMTPAccountList(list, nullptr);
             auto d = std::make_unique<frmPubSMTP>(list);
             d->setWindowTitle(QString::fromLatin1(frmPubSMTP::EditCaption) + "anna@example.org");
             d->Fill(line);
             return std::unique_ptr<DetailDialog>(std::move(d));
         }},
        {"Proxy Server", Paths().psProxyFile,
         [](DetailDialog& d) { return static_cast<frmPubProxy&>(d).txt(3); },
         [](QTreeWidget* list, const QString& line) {
             Mailcore::RecordListLoader::LoadProxyList(list);
             auto d = std::make_unique<frmPubProxy>(list);
             d->setWindowTitle(QString::fromLatin1(frmPubProxy::EditCaption) + "proxy.example.org");
             d->Fill(line);
             return std::unique_ptr<DetailDialog>(std::move(d));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        QTreeWidget list;
        // The imported first line; value(0) gives an empty string if the file has none.
        const QString before = Lines(c.file).value(0);
        const auto dialog = c.open(&list, before);
        // Selects the row that holds the record being edited.
        ListRows::SelectOnly(&list, list.topLevelItem(0));
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Drops boxes raised while opening, so the later check sees only those from saving.
        TakeBoxes();
        QLineEdit* box = c.password(*dialog);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("fresh"));
        QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(TakeBoxes(), QStringList());
        const QString after = Lines(c.file).value(0);
        // The line changes because the password is sealed anew.
        EXPECT_NE(after, before);
        // Field 5 now reads back as the newly typed password.
        EXPECT_EQ(Mailcore::PasswordField::Read(after.split(u'\t').value(5)), "fresh");
        // The Default option follows the rewritten line.
        EXPECT_EQ(OptionKey(c.section, "Default"), after);
    }
    // As the next start reads them.
    Mailcore::Options::Shared().LoadOptions();
    // After a reload, the SMTP default at psSMTPOpt[0] and the proxy default at psProxyOpt[1]
    // equal the stored first lines.
    EXPECT_EQ(Mailcore::Options::Shared().psSMTPOpt[0], Lines(Paths().psSMTPFile).value(0));
    EXPECT_EQ(Mailcore::Options::Shared().psProxyOpt[1], Lines(Paths().psProxyFile).value(0));
}

// The options dialog's buttons answer to Alt and their letter as the key goes down, however
// short the press, and only on their own tab.
TEST_F(DetailKeys, OptionsButtonsRunOnAShortPress) {
    Testing::FakeMainWindow main;
    // Two senders, each line ending in an empty third field.
    Write(Paths().psSendersFile, "Anna\tanna@example.org\t\r\nBen\tben@example.org\t\r\n");
    frmPubOptions options(main);
    options.show();
    options.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    // On tab 2 the test uses lsv(0) as the sender list and selects its second row, Ben.
    options.sst()->setCurrentIndex(2);
    QTreeWidget* senders = options.lsv(0);
    ListRows::SelectOnly(senders, senders->topLevelItem(1));
    senders->setFocus();
    QTest::keyPress(senders, Qt::Key_D, Qt::AltModifier); // Default
    QTest::keyRelease(senders, Qt::Key_D, Qt::NoModifier);
    // Default stores the address under Sender/Default.EmailAddr and shows the chosen row in bold.
    EXPECT_EQ(OptionKey("Sender", "Default.EmailAddr"), "ben@example.org");
    EXPECT_TRUE(ListRows::IsBold(senders->topLevelItem(1)));
}
