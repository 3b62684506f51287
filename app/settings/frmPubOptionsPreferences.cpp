// The options dialog's preferences and its shared row: Save, Restore, Close, Help and Test.
#include "app/FontFamilies.h"
#include "app/MainWindowServices.h"
#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/PreferenceLimits.h"
#include "app/settings/frmPubOptions.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/CharsetList.h"
#include "mailcore/services/ConnectionTests.h"
#include "mailcore/services/SmtpRecord.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/RecordListLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

namespace Tavrel {

namespace {

using Style = MessageKeys::Style;

// Selects the entry of that text; a text no entry has leaves the box as it was.
void SetPick(QComboBox* box, const QString& text) {
    // findText with Qt::MatchExactly needs the whole text to match and gives -1 when no entry
    // matches, so the current index is left alone.
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Gives the fallback for a missing stored value, so Or("", "10") is "10" and Or("12", "10") is
// "12".
QString Or(const QString& value, const char* fallback) {
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString TrueFalse(bool on) {
    return QLatin1String(on ? "True" : "False");
}

} // namespace

// Fills the preferences controls from the shared Options, records what was loaded in kept_, then
// reloads the four record lists. Restore calls it again after the defaults are reloaded.
void frmPubOptions::ShowOptions() {
    const Mailcore::Options& options = Mailcore::Options::Shared();
    const auto& other = options.psOtherOpt;
    // Each box is refilled and set to index -1, so a stored value that SetPick cannot find leaves
    // the box blank rather than on its first entry.
    cbb_[1]->clear();
    cbb_[1]->addItems(FontFamilies::Installed());
    cbb_[1]->setCurrentIndex(-1);
    cbb_[3]->clear();
    cbb_[3]->addItems(Mailcore::CharsetList::FromPlatform().Captions());
    cbb_[3]->setCurrentIndex(-1);
    // Only the exact text "True" checks the box; any other stored text leaves it unchecked.
    cbx_[0]->setChecked(options.psProxyOpt[0] == u"True");

    // While these buttons are auto-exclusive, a checked one cannot be unchecked by
    // setChecked(false). Exclusivity is turned off so all three can be set, then turned back on. A
    // stored value other than "Max", "Last", "Sys" or empty leaves none checked, and StartupShown
    // then returns "".
    for (int i : {2, 3, 4})
        opt_[i]->setAutoExclusive(false);
    opt_[2]->setChecked(other[0] == u"Max");
    opt_[3]->setChecked(other[0].isEmpty() || other[0] == u"Last");
    opt_[4]->setChecked(other[0] == u"Sys");
    for (int i : {2, 3, 4})
        opt_[i]->setAutoExclusive(true);
    (other[4] == u"Rich" ? opt_[6] : opt_[5])->setChecked(true);

    // "Courier New" is used when no font name is stored.
    const QString font = Or(other[1], "Courier New");
    // A face that is not installed shows the one that stands in for it; Save keeps the name.
    SetPick(cbb_[1], cbb_[1]->findText(font) >= 0
                         ? font
                         : FontFamilies::Family(QFontInfo(QFont(font)).family()));
    // A stored size that is not in the list leaves the size box on its earlier entry.
    SetPick(cbb_[2], Or(other[2], "10"));
    // Each key maps to a pair (stored value, text shown). If a control still shows the second
    // value at save time, Kept writes the first. For example, a font "X" that is not installed is
    // shown as its substitute "Y", but "X" is saved unless the user picks another face.
    kept_.clear();
    kept_.insert(QStringLiteral("Startup"), {Or(other[0], "Last"), StartupShown()});
    kept_.insert(QStringLiteral("Font Name"), {font, cbb_[1]->currentText()});
    kept_.insert(QStringLiteral("Font Size"), {Or(other[2], "10"), cbb_[2]->currentText()});
    kept_.insert(QStringLiteral("Format"), {Or(other[4], "Plain"), FormatShown()});
    // The entries are joined with " || " to build the list that turns the stored encoding name
    // into the caption shown. Save splits each entry at " | " to go the other way.
    const QString entries = main_.CharsetEntries().join(QStringLiteral(" || "));
    SetPick(cbb_[3], Mailcore::CharsetList(entries).GetCharsetName(other[3]).Caption);
    // The defaults are 26 for the interval box, 1 for the times box and 0 for the OBO box.
    txt_[14]->setText(Or(other[5], "26"));
    txt_[15]->setText(Or(other[6], "1"));
    txt_[0]->setText(Or(other[7], "0"));
    cbx_[1]->setChecked(other[8] == u"True");
    cbx_[4]->setChecked(options.psSignOpt[1] == u"True");
    // The signature editor and the file buttons are enabled to match the text/file option loaded
    // from the first signature.
    SetSignMode();

    Mailcore::RecordListLoader::LoadSenderList(1, lsv_[0], nullptr, nullptr);
    LoadSignatures();
    Mailcore::RecordListLoader::LoadProxyList(lsv_[2]);
    Mailcore::RecordListLoader::LoadSMTPAccountList(lsv_[3], nullptr);
    // The first row of the sender, proxy and SMTP lists is selected. The signature list gets its
    // selection in LoadSignatures.
    for (int list : {0, 2, 3})
        ListRows::SelectOnly(lsv_[list], lsv_[list]->topLevelItem(0));
}

// Maps the checked startup option to the word stored in the file, or to "" when none is checked.
QString frmPubOptions::StartupShown() const {
    return QLatin1String(opt_[2]->isChecked()   ? "Max"
                         : opt_[3]->isChecked() ? "Last"
                         : opt_[4]->isChecked() ? "Sys"
                                                : "");
}

QString frmPubOptions::FormatShown() const {
    return QLatin1String(opt_[5]->isChecked() ? "Plain" : "Rich");
}

// Returns the loaded value when the control still shows what was shown at load time, otherwise
// what is shown now. With kept_["Font Size"] = ("10", "10") and "12" shown, the result is "12".
QString frmPubOptions::Kept(const char* key, const QString& shown) const {
    const auto loaded = kept_.value(QLatin1String(key));
    return shown == loaded.second ? loaded.first : shown;
}

// Checks one box chosen by its index (14 interval, 15 times, 0 OBO). The times check also reads
// the interval. Any other index passes. On failure the dialog switches to the preferences tab,
// shows the limit message and focuses the offending box.
bool frmPubOptions::CheckLimit(int index) {
    const QString interval = txt_[14]->text();
    bool ok = true;
    QString key;
    if (index == 14) {
        ok = PreferenceLimits::IntervalOk(interval);
        key = QStringLiteral("INTERVAL_LIMIT");
    } else if (index == 15) {
        ok = PreferenceLimits::TimesOk(txt_[15]->text(), interval);
        key = QStringLiteral("TIMES_LIMIT");
    } else if (index == 0) {
        ok = PreferenceLimits::OboOk(txt_[0]->text());
        key = QStringLiteral("OBO_LIMIT");
    }
    if (ok)
        return true;
    sst_->setCurrentIndex(PrefsTab);
    MessageKeys::Show(Style::Information, key);
    txt_[index]->setFocus();
    return false;
}

// Index 15 is the test button of the shared row; indexes with no case do nothing.
void frmPubOptions::OptionsButton_Click(int index) {
    switch (index) {
    case 0:
        Save();
        break;
    case 1:
        Restore();
        break;
    case 2:
        reject();
        break;
    case 3:
        Q_EMIT HelpRequested(QString::fromLatin1(HelpPage));
        break;
    case 15:
        TestConnection();
        break;
    default:
        break;
    }
}

// The limits are checked in the order 14, 15, 0 and Save stops at the first failure, so only one
// message is shown and nothing is written.
void frmPubOptions::Save() {
    for (int index : {14, 15, 0})
        if (!CheckLimit(index))
            return;
    // Turning the proxy on with no proxy records is refused and the dialog moves to the proxy tab.
    if (cbx_[0]->isChecked() && lsv_[2]->topLevelItemCount() == 0) {
        MessageKeys::Show(Style::Information, QStringLiteral("NEED_PROXY"));
        sst_->setCurrentIndex(ProxyTab);
        return;
    }
    const QString file = Mailcore::DataFolders::Paths().psOptionsFile;
    bool written = true;
    // The write call comes before "&& written", so every key is still attempted after an earlier
    // write fails; written only remembers whether any write failed.
    auto write = [&](const char* section, const char* key, const QString& value) {
        written =
            Fundal::APIFuns().WriteIni(file, QLatin1String(section), QLatin1String(key), value) &&
            written;
    };
    write("Proxy Server", "Use", TrueFalse(cbx_[0]->isChecked()));
    write("Signature", "AutoAdd", TrueFalse(cbx_[4]->isChecked()));
    write("Other", "Startup", Kept("Startup", StartupShown()));
    write("Other", "Font Name", Kept("Font Name", cbb_[1]->currentText()));
    write("Other", "Font Size", Kept("Font Size", cbb_[2]->currentText()));
    write("Other", "Format", Kept("Format", FormatShown()));
    // Encoding is written only when the shown caption matches the text after " | " in some entry.
    // For "abc | Caption", bar is 3, mid(6) is "Caption" and left(3) "abc" is stored. An empty
    // caption or no match leaves the stored key untouched.
    const QString caption = cbb_[3]->currentText();
    for (const QString& entry : main_.CharsetEntries()) {
        const qsizetype bar = entry.indexOf(QLatin1String(" | "));
        if (bar >= 0 && !caption.isEmpty() && entry.mid(bar + 3) == caption) {
            write("Other", "Encoding", entry.left(bar));
            break;
        }
    }
    write("Other", "Interval", txt_[14]->text());
    write("Other", "Times", txt_[15]->text());
    write("Other", "OBO Interval", txt_[0]->text());
    write("Other", "Del Folder", TrueFalse(cbx_[1]->isChecked()));
    // The shared options are reloaded from the file whether or not every write succeeded, so the
    // rest of the program sees what is actually stored.
    Mailcore::Options::Shared().LoadOptions();
    if (written)
        MessageKeys::Show(Style::Information, QStringLiteral("SAVE_SUCC"));
    else
        MessageKeys::ShowAbout(Style::Exclamation, file, QStringLiteral("SAVE_FAILED"));
}

// Only a Yes answer restores. No and Cancel both leave everything as it is.
void frmPubOptions::Restore() {
    if (MessageKeys::Show(Style::YesNoCancel, QStringLiteral("RESTORE_SET")) !=
        MessageKeys::Answer::Yes)
        return;
    const bool written = Mailcore::Options::Shared().WriteDefaultOptions();
    Mailcore::Options::Shared().LoadOptions();
    // The dialog is redisplayed even when writing the defaults failed, and the failure message
    // comes after.
    ShowOptions(); // what is stored now
    if (!written)
        MessageKeys::ShowAbout(Style::Exclamation, Mailcore::DataFolders::Paths().psOptionsFile,
                               QStringLiteral("SAVE_FAILED"));
}

// Only the proxy and SMTP tabs run a test; on any other tab the button does nothing. The row
// tested is the current row when it is selected, otherwise the first selected row.
void frmPubOptions::TestConnection() {
    const auto target = Mailcore::ProxyTestTarget::FromSettings();
    const Mailcore::ConnectionTests tests(target);
    if (sst_->currentIndex() == ProxyTab) {
        const QList<QTreeWidgetItem*> selected = lsv_[2]->selectedItems();
        if (selected.isEmpty()) {
            MessageKeys::Show(Style::Information, QStringLiteral("NEED_PROXY_T"));
            return;
        }
        QTreeWidgetItem* row = lsv_[2]->currentItem() && lsv_[2]->currentItem()->isSelected()
                                   ? lsv_[2]->currentItem()
                                   : selected.first();
        const QString line = Mailcore::ListApplier::Tag(row);
        // The lambda holds its own copies of tests and line, because it runs on another thread
        // after this function has returned.
        RunTest(
            QStringLiteral("CONN_PROXY"), [tests, line] { return tests.TestProxy(line); },
            QStringLiteral("CONN_PROXY_SUCC"), QStringLiteral("CONN_PROXY_UNSU"),
            // Without the internet the proxy cannot reach the test's web server: name it.
            Mailcore::Tips::GetTip(QStringLiteral("PROXY_TEST_TARGET")) + u'\n' +
                target.ProxyTestHost + u':' + QString::number(target.Port));
    } else if (sst_->currentIndex() == SMTPTab) {
        const QList<QTreeWidgetItem*> selected = lsv_[3]->selectedItems();
        if (selected.isEmpty()) {
            MessageKeys::Show(Style::Information, QStringLiteral("NEED_SMTP_T"));
            return;
        }
        // An SMTP test through the proxy needs at least one proxy record, so the dialog moves to
        // the proxy tab instead of testing.
        if (cbx_[0]->isChecked() && lsv_[2]->topLevelItemCount() == 0) {
            MessageKeys::Show(Style::Information, QStringLiteral("NEED_PROXY_TEST"));
            sst_->setCurrentIndex(ProxyTab);
            return;
        }
        QTreeWidgetItem* row = lsv_[3]->currentItem() && lsv_[3]->currentItem()->isSelected()
                                   ? lsv_[3]->currentItem()
                                   : selected.first();
        const QString account = Mailcore::ListApplier::Tag(row);
        // The stored default proxy, not the proxy list's selected row.
        const QString proxy =
            cbx_[0]->isChecked() ? Mailcore::Options::Shared().psProxyOpt[1] : QString();
        RunTest(
            QStringLiteral("CONN_SMTP"),
            [tests, account, proxy] { return tests.TestSMTPAccount(account, proxy); },
            QStringLiteral("CONN_SMTP_SUCC"), QStringLiteral("CONN_SMTP_UNSU"),
            Mailcore::SmtpRecord::KeyUnread(account));
    }
}

// The connection waits on its socket on a thread of its own, so the dialog repaints meanwhile;
// it stays disabled until the result box is closed.
void frmPubOptions::RunTest(const QString& statusKey, std::function<bool()> test,
                            const QString& successKey, const QString& failureKey,
                            const QString& failureDetail) {
    // The status label, the wait cursor and the disabled dialog are all undone in the finished
    // handler below.
    lbl_[14]->setText(Mailcore::Tips::GetTip(statusKey));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    // The result lives in a shared_ptr because both the worker lambda and the finished handler use
    // it after RunTest returns. The finished handler reads it only after the thread has ended.
    auto ok = std::make_shared<bool>(false);
    QThread* thread = QThread::create([test = std::move(test), ok] { *ok = test(); });
    // The thread deletes itself once it finishes, so RunTest keeps no pointer to it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The receiver is this, which lives in the GUI thread, so the handler runs there and may show
    // message boxes. A non-empty failure detail is added below the failure tip after a blank line.
    connect(thread, &QThread::finished, this, [this, ok, successKey, failureKey, failureDetail] {
        if (*ok)
            MessageKeys::Show(Style::Information, successKey);
        else if (failureDetail.isEmpty())
            MessageKeys::Show(Style::Exclamation, failureKey);
        else
            Platform::MessageBoxSeam::Show(Style::Exclamation, QLatin1String(MessageKeys::Title),
                                           Mailcore::Tips::GetTip(failureKey) +
                                               QStringLiteral("\n\n") + failureDetail);
        lbl_[14]->clear();
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    });
    thread->start();
}

} // namespace Tavrel
