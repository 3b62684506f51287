#include "platform/ui/MessageBoxSeam.h"

#include <QApplication>
#include <QMessageBox>

namespace Platform {

namespace {

MessageBoxSeam::Handler& installedHandler() {
    static MessageBoxSeam::Handler handler;
    return handler;
}

MessageBoxSeam::Answer defaultAnswer(MessageBoxSeam::Style style) {
    switch (style) {
    case MessageBoxSeam::Style::YesNo:
        return MessageBoxSeam::Answer::No;
    case MessageBoxSeam::Style::YesNoCancel:
    case MessageBoxSeam::Style::OkCancel:
    case MessageBoxSeam::Style::QuestionOkCancel:
        return MessageBoxSeam::Answer::Cancel;
    default:
        return MessageBoxSeam::Answer::Ok;
    }
}

MessageBoxSeam::Answer showReal(MessageBoxSeam::Style style, const QString& title,
                                const QString& text) {
    using S = MessageBoxSeam::Style;
    QMessageBox box;
    box.setWindowTitle(title);
    // Texts may carry downloaded or user-written parts; markup in them is never rendered.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style) {
    case S::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case S::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case S::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case S::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case S::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case S::OkCancel:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case S::QuestionOkCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case S::PlainOk:
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageBoxSeam::Answer::Yes;
    case QMessageBox::No:
        return MessageBoxSeam::Answer::No;
    case QMessageBox::Cancel:
        return MessageBoxSeam::Answer::Cancel;
    default:
        return MessageBoxSeam::Answer::Ok;
    }
}

} // namespace

MessageBoxSeam::Answer MessageBoxSeam::Show(Style style, const QString& title,
                                            const QString& text) {
    if (installedHandler())
        return installedHandler()(style, title, text);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return defaultAnswer(style);
    return showReal(style, title, text);
}

void MessageBoxSeam::SetHandler(Handler handler) {
    installedHandler() = std::move(handler);
}

} // namespace Platform
