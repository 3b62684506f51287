#include "app/FlatDialog.h"

#include "foundation/APIFuns.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace Tavrel {

using Platform::MessageBoxSeam;

FlatDialog::FlatDialog(QWidget* parent, const QString& name, const QString& caption)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    installEventFilter(this);
}

QRect FlatDialog::FromTwips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

void FlatDialog::Inform(const QString& key) {
    InformText(Tip(key));
}

void FlatDialog::InformText(const QString& text) {
    MessageBoxSeam::Show(MessageBoxSeam::Style::Information, QString::fromLatin1(AppTitle), text);
}

void FlatDialog::Exclaim(const QString& text) {
    MessageBoxSeam::Show(MessageBoxSeam::Style::Exclamation, QString::fromLatin1(AppTitle), text);
}

bool FlatDialog::AskYesNo(const QString& key) {
    return MessageBoxSeam::Show(MessageBoxSeam::Style::YesNo, QString::fromLatin1(AppTitle),
                                Tip(key)) == MessageBoxSeam::Answer::Yes;
}

QString FlatDialog::Tip(const QString& key) {
    return Mailcore::Tips::GetTip(key);
}

QPushButton* FlatDialog::AddButton(const QString& name, const QString& caption,
                                   const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // The caption keeps its underlined letter, but the dialog's own key handler runs it.
    button->setShortcut(QKeySequence());
    button->setGeometry(geometry);
    return button;
}

void FlatDialog::ApplyTips() {
    Fundal::GenFuns().SetTip(this, Mailcore::Tips::Folder() + QStringLiteral("/tips.dll"));
}

void FlatDialog::FitTo(const QWidget* widthAnchor, const QWidget* heightAnchor) {
    const int margin = 90 / 15;
    setFixedSize(widthAnchor->geometry().right() + 1 + margin,
                 heightAnchor->geometry().bottom() + 1 + margin);
}

void FlatDialog::RequestHelp(const QString& page) {
    Q_EMIT HelpRequested(page);
}

void FlatDialog::Watch(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        Watch(child);
}

void FlatDialog::childEvent(QChildEvent* event) {
    if (event->added())
        Watch(event->child());
    QDialog::childEvent(event);
}

bool FlatDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FirstReceiver(watched, event)) {
        const QPointer<QWidget> receiver = static_cast<QWidget*>(watched);
        OnKey(static_cast<QKeyEvent*>(event));
        // Known again as it travels up, until the event loop is done with it.
        lastKey_ = event;
        lastReceiver_ = receiver;
        QTimer::singleShot(0, this, [this] { lastKey_ = nullptr; });
    }
    return QDialog::eventFilter(watched, event);
}

bool FlatDialog::FirstReceiver(QObject* watched, const QEvent* event) const {
    // A key not taken by a control travels up to its parents as the same event: only its
    // first receiver, the focused control or the dialog itself, runs the dialog's key. The key
    // may have opened a box meanwhile, and the focus may not be back yet when it travels on.
    if (event == lastKey_ && lastReceiver_ && watched != lastReceiver_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isAncestorOf(lastReceiver_))
        return false;
    QWidget* focus = QApplication::focusWidget();
    return watched == focus || (watched == this && (!focus || !isAncestorOf(focus)));
}

bool FlatDialog::FocusTypesText() const {
    const QWidget* focus = focusWidget();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
           qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus);
}

void FlatDialog::keyPressEvent(QKeyEvent* event) {
    // Enter is the dialog's own key where it has one, never QDialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    // Esc is Cancel in every dialog; one whose own key closed it already is not closed twice.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (isVisible())
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OpenHelpInBrowser(FlatDialog& dialog) {
    QObject::connect(&dialog, &FlatDialog::HelpRequested, &dialog, [](const QString& page) {
        Fundal::APIFuns().ExecCmd(Mailcore::UserSettings::Value(QStringLiteral("HelpBase")) + page,
                                  3);
    });
}

bool IsAltKey(const QKeyEvent* event, int key) {
    return event->key() == key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

} // namespace Tavrel
