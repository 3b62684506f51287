#pragma once

#include <QObject>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <utility>

namespace Tavrel {

// A dialog's own keys, run as the key goes down, whichever of its controls has the focus. The
// key ends there: the focused control never types it and no access key of a control acts on
// it, so Alt+C in a box saves without a "c" in the box, however short the press. A held key
// runs once. Nothing runs while the dialog is disabled.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    // The command for a key that no command of Add names, or none.
    using Lookup = std::function<std::function<void()>(int key, Qt::KeyboardModifiers modifiers)>;

    explicit DialogKeys(QWidget* dialog, Lookup lookup = {});

    // A command for the key with exactly these modifiers among Shift, Ctrl and Alt; Enter on
    // the keypad counts as Return.
    void Add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InDialog(QObject* watched) const;
    std::function<void()> Command(const QKeyEvent* key) const;

    QWidget* dialog_;
    Lookup lookup_;
    std::map<std::pair<int, int>, std::function<void()>> commands_;
    // Keys whose press ran a command: their releases end here too.
    QSet<int> taken_;
};

} // namespace Tavrel
