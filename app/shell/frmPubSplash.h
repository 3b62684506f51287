#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QTimer;

namespace Tavrel {

// The splash window: the program's picture while the start-up finishes. Its timer ticks once,
// 3000 ms after the window loads, and hands the rest of the start-up to its tick handler.
class frmPubSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int Interval = 3000;

    explicit frmPubSplash(std::function<void()> tick, QWidget* parent = nullptr);

    QTimer* tim() const { return tim_; }

Q_SIGNALS:
    // The picture has been drawn for the first time.
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tim_Timer();

    std::function<void()> tick_;
    QTimer* tim_;
    QPixmap picture_;
    bool painted_ = false;
};

} // namespace Tavrel
