/*
 * Shows a frameless splash window centred on the primary screen and runs one start-up step after a
 * delay. The picture is painted once into a pixmap at construction, and each paint event copies
 * that pixmap to the window; only the first paint emits Painted. The timer starts in the
 * constructor and, after Interval, stops itself and calls tick_.
 */
#include "app/shell/frmPubSplash.h"

#include "app/Version.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace Tavrel {

namespace {

QPixmap SplashPicture() {
    // Draws a fixed 420×240 picture: a vertical gradient, then the title, the version and a last
    // line centred in bands at y 60, 130 and 200.
    QPixmap picture(420, 240);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, picture.height());
    fill.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    fill.setColorAt(1, QColor(0x0b, 0x25, 0x3d));
    p.fillRect(picture.rect(), fill);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(28);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 60, picture.width(), 60), Qt::AlignCenter, QLatin1String(AppTitle));
    QFont small = p.font();
    small.setPointSize(10);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 130, picture.width(), 24), Qt::AlignCenter, Version::Text());
    p.drawText(QRect(0, 200, picture.width(), 24), Qt::AlignCenter,
               QStringLiteral("Member of Zelo Brenvik"));
    return picture;
}

} // namespace

frmPubSplash::frmPubSplash(std::function<void()> tick, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), tick_(std::move(tick)),
      tim_(new QTimer(this)), picture_(SplashPicture()) {
    setObjectName(QStringLiteral("frmPubSplash"));
    setFixedSize(picture_.size());
    // With no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    tim_->setObjectName(QStringLiteral("tim"));
    tim_->setInterval(Interval);
    connect(tim_, &QTimer::timeout, this, &frmPubSplash::tim_Timer);
    tim_->start();
}

void frmPubSplash::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, picture_);
    // std::exchange sets painted_ and returns its old value, so Painted fires on the first paint
    // only.
    if (!std::exchange(painted_, true))
        Q_EMIT Painted();
}

void frmPubSplash::tim_Timer() {
    // A second tick while the first waits in a question of the main window would run the
    // start-up again.
    tim_->stop();
    // An empty tick_ leaves the timer stopped and does nothing else.
    if (tick_)
        tick_();
}

} // namespace Tavrel
