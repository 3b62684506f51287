#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWidget;

namespace Tavrel {

// Holds back the input the user aims at one area of a window while a change of that area is
// half done. Keys are kept and go, once the hold ends, to the control that has the focus then;
// clicks, wheel turns and drops, aimed at what was shown before, are dropped. The rest of the
// window keeps taking input.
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
    bool InArea(QObject* watched) const;
    void Release();

    QPointer<QWidget> m_Area;
    bool m_Holding = false;
    struct Kept {
        QPointer<QObject> Target;
        std::unique_ptr<QEvent> Event;
    };
    std::vector<Kept> m_Kept;
};

} // namespace Tavrel
