// The options dialog's preferences and its shared row: Save, Restore, Close, Help and Test.
#include "app/MainWindowServices.h"
#include "app/editor/FontFamilies.h"
#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/PreferenceLimits.h"
#include "app/settings/frmPubOptions.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/services/CharsetList.h"
#include "mailcore/services/ConnectionTests.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/RecordListLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace Tavrel {

namespace {

using Style = MessageKeys::Style;

// Selects the entry of that text; a text no entry has leaves the box as it was.
void SetPick(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

QString Or(const QString& value, const char* fallback) {
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString TrueFalse(bool on) {
    return QLatin1String(on ? "True" : "False");
}

Mailcore::ProxyTestTarget TestTarget() {
    Mailcore::ProxyTestTarget target;
    target.ProxyTestHost = Mailcore::UserSettings::Value(QStringLiteral("ProxyTestHost"));
    bool ok = false;
    const int port = Mailcore::UserSettings::Value(QStringLiteral("ProxyTestPort")).toInt(&ok);
    if (ok)
        target.Port = port;
    return target;
}

} // namespace

void frmPubOptions::ShowOptions() {
    const Mailcore::Options& options = Mailcore::Options::Shared();
    const auto& other = options.psOtherOpt;
    cbb_[1]->clear();
    cbb_[1]->addItems(FontFamilies::Installed());
    cbb_[1]->setCurrentIndex(-1);
    cbb_[3]->clear();
    cbb_[3]->addItems(Mailcore::CharsetList::FromPlatform().Captions());
    cbb_[3]->setCurrentIndex(-1);
    cbx_[0]->setChecked(options.psProxyOpt[0] == u"True");

    for (int i : {2, 3, 4})
        opt_[i]->setAutoExclusive(false);
    opt_[2]->setChecked(other[0] == u"Max");
    opt_[3]->setChecked(other[0].isEmpty() || other[0] == u"Last");
    opt_[4]->setChecked(other[0] == u"Sys");
    for (int i : {2, 3, 4})
        opt_[i]->setAutoExclusive(true);
    (other[4] == u"Rich" ? opt_[6] : opt_[5])->setChecked(true);

    SetPick(cbb_[1], Or(other[1], "Courier New"));
    SetPick(cbb_[2], Or(other[2], "10"));
    const QString entries = main_.CharsetEntries().join(QStringLiteral(" || "));
    SetPick(cbb_[3], Mailcore::CharsetList(entries).GetCharsetName(other[3]).Caption);
    txt_[14]->setText(Or(other[5], "26"));
    txt_[15]->setText(Or(other[6], "1"));
    txt_[0]->setText(Or(other[7], "0"));
    cbx_[1]->setChecked(other[8] == u"True");
    cbx_[4]->setChecked(options.psSignOpt[1] == u"True");
    SetSignMode();

    Mailcore::RecordListLoader::LoadSenderList(1, lsv_[0], nullptr, nullptr);
    LoadSignatures();
    Mailcore::RecordListLoader::LoadProxyList(lsv_[2]);
    Mailcore::RecordListLoader::LoadSMTPAccountList(lsv_[3], nullptr);
    for (int list : {0, 2, 3})
        ListRows::SelectOnly(lsv_[list], lsv_[list]->topLevelItem(0));
}

bool frmPubOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (int index : {0, 14, 15})
            if (watched == txt_[index])
                txt_LostFocus(index);
    }
    return QDialog::eventFilter(watched, event);
}

void frmPubOptions::txt_LostFocus(int index) {
    // The box gets the focus back after the message; its own loss of focus to the box must
    // not report a second time.
    if (checkingLimit_)
        return;
    CheckLimit(index);
}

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
    checkingLimit_ = true;
    sst_->setCurrentIndex(PrefsTab);
    MessageKeys::Show(Style::Information, key);
    txt_[index]->setFocus();
    checkingLimit_ = false;
    return false;
}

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

void frmPubOptions::Save() {
    for (int index : {14, 15, 0})
        if (!CheckLimit(index))
            return;
    if (cbx_[0]->isChecked() && lsv_[2]->topLevelItemCount() == 0) {
        MessageKeys::Show(Style::Information, QStringLiteral("NEED_PROXY"));
        sst_->setCurrentIndex(ProxyTab);
        return;
    }
    const QString file = Mailcore::DataFolders::Paths().psOptionsFile;
    bool written = true;
    auto write = [&](const char* section, const char* key, const QString& value) {
        written =
            Fundal::APIFuns().WriteIni(file, QLatin1String(section), QLatin1String(key), value) &&
            written;
    };
    write("Proxy Server", "Use", TrueFalse(cbx_[0]->isChecked()));
    write("Signature", "AutoAdd", TrueFalse(cbx_[4]->isChecked()));
    write("Other", "Startup",
          QLatin1String(opt_[2]->isChecked()   ? "Max"
                        : opt_[3]->isChecked() ? "Last"
                                               : "Sys"));
    write("Other", "Font Name", cbb_[1]->currentText());
    write("Other", "Font Size", cbb_[2]->currentText());
    write("Other", "Format", QLatin1String(opt_[5]->isChecked() ? "Plain" : "Rich"));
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
    Mailcore::Options::Shared().LoadOptions();
    if (written)
        MessageKeys::Show(Style::Information, QStringLiteral("SAVE_SUCC"));
    else
        MessageKeys::ShowAbout(Style::Exclamation, file, QStringLiteral("SAVE_FAILED"));
}

void frmPubOptions::Restore() {
    if (MessageKeys::Show(Style::YesNoCancel, QStringLiteral("RESTORE_SET")) !=
        MessageKeys::Answer::Yes)
        return;
    Mailcore::Options::Shared().WriteDefaultOptions();
    Mailcore::Options::Shared().LoadOptions();
    ShowOptions();
}

void frmPubOptions::TestConnection() {
    const Mailcore::ConnectionTests tests(TestTarget());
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
        RunTest(
            QStringLiteral("CONN_PROXY"), [&] { return tests.TestProxy(line); },
            QStringLiteral("CONN_PROXY_SUCC"), QStringLiteral("CONN_PROXY_UNSU"));
    } else if (sst_->currentIndex() == SMTPTab) {
        const QList<QTreeWidgetItem*> selected = lsv_[3]->selectedItems();
        if (selected.isEmpty()) {
            MessageKeys::Show(Style::Information, QStringLiteral("NEED_SMTP_T"));
            return;
        }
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
            QStringLiteral("CONN_SMTP"), [&] { return tests.TestSMTPAccount(account, proxy); },
            QStringLiteral("CONN_SMTP_SUCC"), QStringLiteral("CONN_SMTP_UNSU"));
    }
}

void frmPubOptions::RunTest(const QString& statusKey, const std::function<bool()>& test,
                            const QString& successKey, const QString& failureKey) {
    lbl_[14]->setText(Mailcore::Tips::GetTip(statusKey));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    const bool ok = test();
    if (ok)
        MessageKeys::Show(Style::Information, successKey);
    else
        MessageKeys::Show(Style::Exclamation, failureKey);
    lbl_[14]->clear();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

} // namespace Tavrel
