/*
 * Sends a text prompt to the installed handler or to QInputDialog. The handler is held in a
 * function-local static shared by Ask and SetHandler.
 */
#include "platform/ui/InputBoxSeam.h"

#include <QApplication>
#include <QInputDialog>

namespace Platform {

namespace {

InputBoxSeam::Handler& installedHandler() {
    static InputBoxSeam::Handler handler;
    return handler;
}

} // namespace

QString InputBoxSeam::Ask(const QString& prompt, const QString& title,
                          const QString& defaultAnswer) {
    // A handler answers before the application check, so tests need no GUI.
    if (installedHandler())
        return installedHandler()(prompt, title, defaultAnswer);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    bool ok = false;
    const QString answer =
        QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultAnswer, &ok);
    // Cancel gives a null QString. A confirmed empty entry also comes back empty, so the caller
    // cannot tell the two apart.
    return ok ? answer : QString();
}

void InputBoxSeam::SetHandler(Handler handler) {
    installedHandler() = std::move(handler);
}

} // namespace Platform
