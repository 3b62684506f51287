/*
 * Sends a font request to the installed handler or to QFontDialog. The handler lives in a
 * function-local static used by both Choose and SetHandler.
 */
#include "platform/ui/FontDialogSeam.h"

#include <QApplication>
#include <QFontDialog>

namespace Platform {

namespace {

FontDialogSeam::Handler& installedHandler() {
    static FontDialogSeam::Handler handler;
    return handler;
}

} // namespace

std::optional<QFont> FontDialogSeam::Choose(const QFont& initial, const QString& title) {
    // A handler answers before the application check, so it works without a GUI.
    if (installedHandler())
        return installedHandler()(initial, title);
    // A QCoreApplication alone cannot show widgets, so this returns no font.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, nullptr, title);
    // When ok is false, the user cancelled and the font from getFont is dropped.
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

void FontDialogSeam::SetHandler(Handler handler) {
    installedHandler() = std::move(handler);
}

} // namespace Platform
