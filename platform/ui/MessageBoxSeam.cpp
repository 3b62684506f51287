/*
 * Message boxes go to an installed handler when there is one. With no handler and no QApplication,
 * each style gets a fixed default answer. Otherwise showReal builds a QMessageBox with plain-text
 * content. TypingAside can sit in front of that box as an application-wide event filter: it passes
 * on typed keys to a callback and leaves Return, Enter and Escape to the box. The handler lives in
 * one function-local static shared by both Show overloads and SetHandler.
 */
#include "platform/ui/MessageBoxSeam.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace Platform {

namespace {

MessageBoxSeam::Handler& installedHandler() {
    static MessageBoxSeam::Handler handler;
    return handler;
}

// The default picks the harmless answer: No for YesNo, Cancel for styles that offer it, and Ok for
// the rest.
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

// Hands the keys typed into a box on, except those that answer it.
class TypingAside : public QObject {
public:
    // The filter is installed on the whole application only when there is a callback, so a box
    // without one sees its keys as usual.
    TypingAside(QWidget& box, MessageBoxSeam::Typed typed) : box_(box), typed_(std::move(typed)) {
        if (typed_)
            qApp->installEventFilter(this);
    }
    // Removing a filter that was never installed is ignored, so this destructor does not need to
    // check typed_.
    ~TypingAside() override { qApp->removeEventFilter(this); }

protected:
    // An application filter sees each event before its target does, so a consumed key never
    // reaches the box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys aimed at other windows pass untouched.
        if (!widget || (widget != &box_ && !box_.isAncestorOf(widget)))
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // These keys answer the box, so they must reach it.
            return false;
        default:
            typed_(key);
            // Returning true consumes the key after the callback has had it, for presses and
            // releases alike.
            return true;
        }
    }

private:
    QWidget& box_;
    MessageBoxSeam::Typed typed_;
};

MessageBoxSeam::Answer showReal(MessageBoxSeam::Style style, const QString& title,
                                const QString& text, const MessageBoxSeam::Typed& typed = {}) {
    using S = MessageBoxSeam::Style;
    QMessageBox box;
    // aside is declared after box, so it is destroyed first and its filter is gone before the box
    // it refers to.
    const TypingAside aside(box, typed);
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
        // No buttons are set, so QMessageBox shows its own Ok button.
        break;
    }
    // exec returns the standard button that was pressed. Ok, and anything else not listed here,
    // maps to Ok.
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

// A handler answers this overload without ever receiving typed.
MessageBoxSeam::Answer MessageBoxSeam::Show(Style style, const QString& title, const QString& text,
                                            Typed typed) {
    if (installedHandler())
        return installedHandler()(style, title, text);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return defaultAnswer(style);
    return showReal(style, title, text, typed);
}

void MessageBoxSeam::SetHandler(Handler handler) {
    installedHandler() = std::move(handler);
}

} // namespace Platform
