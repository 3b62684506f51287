/*
 * The import dialog. Two radio options each have their own path box and browse button: an exported
 * folder, or an older version's installation. Browse resolves the pick to the folder that holds
 * the inner folder. OK validates the input and confirms replacing the data, then runs DataImport
 * on a QThread with the controls disabled. Imported, queued back to the dialog's thread, deletes
 * the thread, reloads the options, and then either reports or carries out a close requested
 * meanwhile. While a run is going, done only requests a stop, and the destructor waits the thread
 * out.
 */
#include "app/transfer/frmPubImport.h"

#include "app/DialogKeys.h"
#include "app/transfer/DataSetList.h"
#include "foundation/ControlName.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/Options.h"
#include "mailcore/transfer/DataExport.h"
#include "mailcore/transfer/DataImport.h"
#include "mailcore/transfer/FolderLookup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

namespace Tavrel {

using Style = Platform::MessageBoxSeam::Style;
using Answer = Platform::MessageBoxSeam::Answer;

namespace {

// Both options share the object name "opt" and are told apart by the index property.
QRadioButton* option(int index, const QString& caption, int top, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QStringLiteral("opt"));
    button->setProperty(Fundal::ControlName::IndexProperty, index);
    button->setGeometry(8, top, 396, 20);
    return button;
}

// The folder that holds the export at path, as the chooser takes it: the path itself, or its
// parent when the path is the exported folder; empty when neither holds one.
QString ExportHolder(const QString& path) {
    // If the cleaned path holds an export folder, the path itself is returned. If the path is
    // itself a non-link folder named FolderName, case ignored, its parent is returned.
    const QString folder = QDir::cleanPath(path);
    const QString found = Mailcore::DataExport::ExistingExport(folder);
    // A file found under the export's name does not count.
    if (!found.isEmpty() && QFileInfo(found).isDir())
        return folder;
    const QFileInfo itself(folder);
    if (itself.isDir() && !itself.isSymLink() &&
        itself.fileName().compare(QLatin1String(Mailcore::DataExport::FolderName),
                                  Qt::CaseInsensitive) == 0)
        return itself.path();
    return {};
}

} // namespace

frmPubImport::frmPubImport(Mailcore::DataPaths data, QWidget* parent)
    : TransferDialog(QStringLiteral("frmPubImport"), QStringLiteral("Import Data"), HelpPage,
                     parent),
      data_(std::move(data)), opt_{option(0, QStringLiteral("Select an &Exported Folder to Import"),
                                          8, this),
                                   nullptr},
      txt_(PathBox(QStringLiteral("txt"), 32, 24)),
      sbtOpen_(BrowseButton(QStringLiteral("sbtOpen"), 32)), txtv3_(nullptr), sbtv3_(nullptr) {
    // Made in the body, after the first option's box and button, so the widgets are created top to
    // bottom, the order Qt's default tab order follows.
    opt_[1] = option(1, QStringLiteral("&Import from Tavrel v3.xx"), 62, this);
    txtv3_ = PathBox(QStringLiteral("txtv3"), 86, 24);
    sbtv3_ = BrowseButton(QStringLiteral("sbtv3"), 86);
    opt_[0]->setChecked(true);
    // Matches option 0 being checked; both path boxes stay editable.
    sbtv3_->setEnabled(false);
    for (int i = 0; i < 2; ++i)
        connect(opt_[i], &QRadioButton::clicked, this, [this, i] { opt_Click(i); });
    // The captions' marked letters act on release through DialogKeys.
    keys_->Add(Qt::Key_E, Qt::AltModifier, [this] { opt_Click(0); });
    keys_->Add(Qt::Key_I, Qt::AltModifier, [this] { opt_Click(1); });
    connect(sbtOpen_, &QPushButton::clicked, this, [this] {
        // Title, the inner folder's name, the message key when it is missing, and the box to fill.
        Choose({"Select an Exported Folder to Import", "KorbData", "NO_EXPORTED_DATA", txt_});
    });
    connect(sbtv3_, &QPushButton::clicked, this, [this] {
        Choose({"Select the Installation Path of Tavrel v3.xx", "data", "NO_V3_DATA", txtv3_});
    });
    // 86 plus the 22 px box plus 8 gives 116.
    Finish(116);
}

void frmPubImport::opt_Click(int index) {
    // The keys still reach here while the radio buttons are disabled.
    if (import_)
        return; // Alt+E and Alt+I too
    opt_[index]->setChecked(true);
    sbtOpen_->setEnabled(index == 0);
    sbtv3_->setEnabled(index == 1);
}

void frmPubImport::Choose(const Chooser& chooser) {
    const QString chosen = QDir::cleanPath(ChooseFolder(QString::fromLatin1(chooser.title)));
    if (chosen.isEmpty())
        return;
    const QString inner = QString::fromLatin1(chooser.inner);
    // The user chose the inner folder itself: its parent holds it.
    if (QFileInfo(chosen).fileName().compare(inner, Qt::CaseInsensitive) == 0) {
        chooser.box->setText(QFileInfo(chosen).path());
        return;
    }
    // Otherwise the chosen folder must contain the inner folder as a directory.
    const QString found = Mailcore::FolderLookup::Child(chosen, inner);
    if (found.isEmpty() || !QFileInfo(found).isDir()) {
        Box(Style::Information, QString::fromLatin1(chooser.missingKey));
        return;
    }
    chooser.box->setText(chosen);
}

void frmPubImport::sbtOK_Click() {
    if (import_)
        return; // one import at a time; Enter still reaches here
    const bool fromExport = opt_[0]->isChecked();
    // The path comes from the box of the checked option.
    QString source = (fromExport ? txt_ : txtv3_)->text().trimmed();
    const QStringList ticked = lst()->Ticked();
    if (const QString key = Mailcore::DataImport::Check(source, ticked); !key.isEmpty()) {
        Box(Style::Information, key);
        return;
    }
    if (fromExport) {
        // For an export, the source becomes the folder holding it. Empty means there is none.
        source = ExportHolder(source);
        if (source.isEmpty()) {
            Box(Style::Information, QStringLiteral("NO_EXPORTED_DATA"));
            return;
        }
    }
    // Any answer but Yes leaves the data untouched.
    if (Box(Style::YesNoCancel, QStringLiteral("REPLACE_DATA")) != Answer::Yes)
        return;
    const auto kind = fromExport ? Mailcore::DataImport::Source::Export
                                 : Mailcore::DataImport::Source::OlderVersion;
    // Each run starts with no stop request and no pending close.
    stop_ = false;
    closeWith_.reset();
    // The thread writes result_. The dialog reads it only in Imported, after the thread has
    // finished.
    import_ = QThread::create([this, kind, source, ticked] {
        result_ = Mailcore::DataImport(data_).Run(kind, source, ticked, &stop_);
    });
    import_->setObjectName(QStringLiteral("import"));
    // Queued: handled by the dialog's own thread once the run has left.
    connect(import_, &QThread::finished, this, &frmPubImport::Imported, Qt::QueuedConnection);
    // The controls are disabled before any work starts.
    SetRunning(true);
    import_->start();
}

void frmPubImport::SetRunning(bool running) {
    // Help and Cancel stay enabled. Cancel goes through done, which requests a stop.
    for (QWidget* control : {static_cast<QWidget*>(lst()), static_cast<QWidget*>(sbtOK()),
                             static_cast<QWidget*>(opt_[0]), static_cast<QWidget*>(opt_[1]),
                             static_cast<QWidget*>(txt_), static_cast<QWidget*>(txtv3_)})
        control->setEnabled(!running);
    // Afterwards, only the checked option's browse button is usable again.
    sbtOpen_->setEnabled(!running && opt_[0]->isChecked());
    sbtv3_->setEnabled(!running && opt_[1]->isChecked());
    if (running)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void frmPubImport::Imported() {
    import_->wait(); // already left its run: returns at once
    delete import_;
    import_ = nullptr;
    SetRunning(false);
    // The options file may have come with the data: the loaded options follow it.
    Mailcore::Options::Shared().LoadOptions();
    // A close requested during the run takes effect now with the saved result, and the report is
    // skipped.
    if (closeWith_)
        return QDialog::done(*closeWith_);
    // Success closes the dialog; failures are listed and the dialog stays open.
    if (result_.Failed.isEmpty())
        Succeeded(result_.MessageKey);
    else
        FailureBox(result_.MessageKey, result_.Failed);
}

void frmPubImport::done(int result) {
    // With no run going, the dialog closes at once.
    if (!import_)
        return QDialog::done(result);
    // The template, signature or file in hand is finished, nothing after it begins.
    stop_ = true;
    // The dialog stays open until Imported closes it. A later close replaces the saved result.
    closeWith_ = result;
}

// Under "/D" a failed import waits for this thread to report it: the wait reports it then.
frmPubImport::~frmPubImport() {
    // Only a run still going needs stopping and waiting for.
    if (!import_)
        return;
    stop_ = true;
    constexpr int kLookMs = 100;
    // The wait goes in 100 ms slices, calling ReportWaiting after each slice that ends with the
    // thread still running.
    while (!import_->wait(QDeadlineTimer(kLookMs)))
        Mailcore::ErrorPolicy::ReportWaiting();
    delete import_;
}

} // namespace Tavrel
