/*
 * Wraps the desktop's QSystemTrayIcon: it turns its clicks into the base class's signals and shows
 * or hides the icon on Add and Remove.
 */
#include "app/shell/TrayIcon.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace Tavrel {

SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : TrayIcon(parent), icon_(new QSystemTrayIcon(this)) {
    icon_->setToolTip(QLatin1String(Tip));
    // Queued: a click's handler removes the icon, which must not go while it delivers that click.
    connect(
        icon_, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason why) {
            // Trigger is the plain click and Context the menu click. The cursor position is read
            // when the queued call runs, not at the click itself.
            if (why == QSystemTrayIcon::Trigger)
                Q_EMIT LeftButtonDown();
            else if (why == QSystemTrayIcon::Context)
                Q_EMIT RightButtonDown(QCursor::pos());
        },
        Qt::QueuedConnection);
}

bool SystemTrayIcon::Add(const QIcon& icon) {
    // Add refuses a second add while the icon is visible, and refuses when the desktop has no
    // tray.
    if (icon_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    icon_->setIcon(icon);
    icon_->show();
    return true;
}

bool SystemTrayIcon::Remove() {
    if (!icon_->isVisible())
        return false;
    icon_->hide();
    return true;
}

bool SystemTrayIcon::Present() const {
    return icon_->isVisible();
}

} // namespace Tavrel
