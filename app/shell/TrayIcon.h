#pragma once

#include <QObject>
#include <QPoint>

class QIcon;
class QSystemTrayIcon;

namespace Tavrel {

// The notification-area icon of the main window. Adding fails without a tray, and while the
// icon is still present.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr auto Tip = "Corvimo";

    using QObject::QObject;
    virtual bool Add(const QIcon& icon) = 0;
    // False when there was no icon.
    virtual bool Remove() = 0;
    virtual bool Present() const = 0;

Q_SIGNALS:
    void LeftButtonDown();
    void RightButtonDown(const QPoint& at);
};

// The desktop's own notification area.
class SystemTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    bool Add(const QIcon& icon) override;
    bool Remove() override;
    bool Present() const override;

private:
    QSystemTrayIcon* icon_;
};

} // namespace Tavrel
