#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <utility>

namespace Tavrel {

// A dialog's own keys, run when the key is released, whichever of its controls has the focus;
// the key still goes on to that control. A release runs once, and only for a key pressed in
// this dialog, so the release of the Enter that closed a message box does not run the
// dialog's OK again; a held key runs once. Nothing runs while the dialog is disabled.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    // Sees every release that counts, before the commands of Add.
    using Handler = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;

    explicit DialogKeys(QWidget* dialog, Handler handler = {});

    // A command for the key with exactly these modifiers among Shift, Ctrl and Alt; Enter on
    // the keypad counts as Return.
    void Add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> command);

    // The control's own access key (a marked letter of its caption) no longer acts on the
    // press; the dialog's key for it runs on the release instead.
    void Quiet(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InDialog(QObject* watched) const;
    void Released(const QKeyEvent* key, QWidget* receiver);

    QWidget* dialog_;
    Handler handler_;
    QSet<QObject*> quiet_;
    std::map<std::pair<int, int>, std::function<void()>> commands_;
    QSet<int> pressed_;
    // A release that a control ignores travels on to its parents as the same event.
    const void* lastRelease_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

} // namespace Tavrel
