#pragma once

#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <utility>

class QWidget;

namespace Tavrel {

// A dialog's own keys, run when the key is released, whichever control has the focus. Only a
// key pressed in this dialog counts, so the release of the Enter that closed a message box
// does not run the dialog's OK again; a held key runs its command once.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    explicit DialogKeys(QWidget* dialog);

    void Add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> command);

    // The control's own access key (a marked letter of its caption) no longer acts on the
    // press; the dialog's key for it runs on the release instead.
    void Quiet(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();

    QWidget* dialog_;
    QSet<QObject*> quiet_;
    bool attached_ = false;
    std::map<std::pair<int, int>, std::function<void()>> commands_;
    QSet<int> pressed_;
};

} // namespace Tavrel
