#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace Tavrel {

// A dialog's own keys, seen on release before its controls see them: the handler runs once per
// release, whichever control has the focus, and the key still goes on to that control.
class ReleaseKeys : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;

    ReleaseKeys(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler handler_;
};

} // namespace Tavrel
