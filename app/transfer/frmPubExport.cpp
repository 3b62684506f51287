/*
 * The export dialog: a path box and browse button above the shared data-set list. Browse accepts
 * only a folder that is not on a read-only volume and not inside the data folder. OK rechecks a
 * typed path, lets DataExport validate the destination and ticked sets, and asks before replacing
 * an existing export. It then runs the export and either shows success and closes, or lists the
 * failed paths.
 */
#include "app/transfer/frmPubExport.h"

#include "app/transfer/DataSetList.h"
#include "mailcore/transfer/DataExport.h"
#include "platform/files/ReadOnlyVolume.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Tavrel {

using Style = Platform::MessageBoxSeam::Style;
using Answer = Platform::MessageBoxSeam::Answer;

frmPubExport::frmPubExport(Mailcore::DataPaths data, QWidget* parent)
    : TransferDialog(QStringLiteral("frmPubExport"), QStringLiteral("Export Data"), HelpPage,
                     parent),
      data_(std::move(data)), lbl_(new QLabel(QStringLiteral("Export Path"), this)),
      txt_(PathBox(QStringLiteral("txt"), 8, 80)),
      sbtOpen_(BrowseButton(QStringLiteral("sbtOpen"), 8)) {
    lbl_->setObjectName(QStringLiteral("lbl"));
    lbl_->setGeometry(8, 8, 70, 22);
    connect(sbtOpen_, &QPushButton::clicked, this, &frmPubExport::sbtOpen_Click);
    // The list starts at 38, 8 px below the 22 px path row at top 8.
    Finish(38);
}

void frmPubExport::sbtOpen_Click() {
    const QString chosen = ChooseFolder(QStringLiteral("Select Export Folder"));
    if (chosen.isEmpty())
        return;
    if (Platform::ReadOnlyVolume::Holds(chosen)) {
        Box(Style::Information, QStringLiteral("CANNOT_CD"));
        return;
    }
    if (Mailcore::DataExport(data_).InsideDataFolder(chosen)) {
        Box(Style::Information, QStringLiteral("EXPORT_IN_DATA"));
        return;
    }
    txt_->setText(chosen);
}

void frmPubExport::sbtOK_Click() {
    const Mailcore::DataExport exporter(data_);
    // A typed path counts only when it names a folder; the chooser's rule holds for it too.
    QString destination = txt_->text().trimmed();
    // A path that is not a folder reaches Check as empty.
    if (!QFileInfo(destination).isDir())
        destination.clear();
    // An empty destination skips this test and is left to Check.
    if (!destination.isEmpty() && Platform::ReadOnlyVolume::Holds(destination)) {
        Box(Style::Information, QStringLiteral("CANNOT_CD"));
        return;
    }
    const QStringList ticked = lst()->Ticked();
    if (const QString key = exporter.Check(destination, ticked); !key.isEmpty()) {
        Box(Style::Information, key);
        return;
    }
    // The question appears only when an export already exists there. No and Cancel both stop.
    if (!Mailcore::DataExport::ExistingExport(destination).isEmpty() &&
        Box(Style::YesNoCancel, QStringLiteral("DATA_EXIST")) != Answer::Yes)
        return;
    const Mailcore::TransferResult result = exporter.Run(destination, ticked);
    // Failures leave the dialog open so the user can try again.
    if (result.Failed.isEmpty())
        Succeeded(result.MessageKey);
    else
        FailureBox(result.MessageKey, result.Failed);
}

} // namespace Tavrel
