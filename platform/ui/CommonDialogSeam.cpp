/*
 * Sends each file, folder or colour request either to the installed handler or to a real Qt
 * dialog. The handler is kept in a function-local static shared by Show and SetHandler. When there
 * is no handler and no QApplication, the answer is a default Answer, which means not accepted.
 */
#include "platform/ui/CommonDialogSeam.h"

#include "platform/ui/WidgetApplication.h"

#include <QColorDialog>
#include <QFileDialog>

namespace Platform {

namespace {

// Starts out empty, so the real dialogs are used until SetHandler installs a handler.
CommonDialogSeam::Handler& installedHandler() {
    static CommonDialogSeam::Handler handler;
    return handler;
}

CommonDialogSeam::Answer showColor(const CommonDialogSeam::Request& request) {
    QColorDialog dialog(request.owner);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    // A cancelled dialog returns the default Answer, with accepted false and no colour.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {true, {}, dialog.selectedColor()};
}

CommonDialogSeam::Answer showFile(const CommonDialogSeam::Request& request) {
    using K = CommonDialogSeam::Kind;
    QFileDialog dialog(request.owner, request.title, request.directory);
    // The file mode, and for saving the accept mode too, must be set before exec for the dialog to
    // follow the requested kind.
    switch (request.kind) {
    case K::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case K::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // The proposed name is preselected, so the user can accept it as it is.
        dialog.selectFile(request.fileName);
        break;
    case K::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    // OpenFile comes here. Color never does, because Show sends it to showColor.
    default:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    }
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    // An accepted dialog that returns no path is treated as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {true, dialog.selectedFiles(), {}};
}

} // namespace

CommonDialogSeam::Answer CommonDialogSeam::Show(const Request& request) {
    // A handler answers first, so a test gets its answer even without a QApplication.
    if (installedHandler())
        return installedHandler()(request);
    // Without widgets there is no dialog to show, so the result is not accepted.
    if (!WidgetsAvailable())
        return {};
    return request.kind == Kind::Color ? showColor(request) : showFile(request);
}

void CommonDialogSeam::SetHandler(Handler handler) {
    installedHandler() = std::move(handler);
}

} // namespace Platform
