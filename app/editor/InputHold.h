#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace Tavrel {

// Drops the keys and clicks the user aims at one area of a window while it is held, so that
// input given meanwhile is neither queued nor replayed into a half-done change of that area.
// The rest of the window keeps taking input.
class InputHold : public QObject {
    Q_OBJECT

public:
    InputHold(QWidget* area, QObject* parent = nullptr);
    ~InputHold() override;

    void Hold(bool on);
    bool Holding() const { return m_Holding; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_Area;
    bool m_Holding = false;
};

} // namespace Tavrel
