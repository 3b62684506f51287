#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Tavrel {

// Focus entering and leaving a set of controls, their inner widgets included: a control's
// GotFocus and LostFocus.
class BoxFocus : public QObject {
    Q_OBJECT
public:
    explicit BoxFocus(QObject* parent = nullptr);

    void Watch(QWidget* control);

Q_SIGNALS:
    void GotFocus(QWidget* control);
    void LostFocus(QWidget* control);

private:
    void FocusChanged(QWidget* old, QWidget* now);
    QWidget* Holder(QWidget* focus) const;

    QList<QPointer<QWidget>> controls_;
};

} // namespace Tavrel
