#pragma once

#include <QWidget>

class QMenu;

namespace Tavrel {

// The notification-area icon's menu ment. It belongs to the custom-sender window, whose
// section of the language files names its items; until that window exists this hidden holder
// carries it. Each item runs the main window's command of the same meaning.
class TrayMenu : public QWidget {
    Q_OBJECT
public:
    explicit TrayMenu(QWidget* parent = nullptr);

    QMenu* ment() const { return ment_; }
    // Connects every item to the command slot of main that it stands for ("ments" to
    // "RestoreFromTray", "mentx" to "menfx_Click").
    void Connect(QObject* main);
    // The captions from menus.dll, section "frmPubSender".
    void LoadCaptions(const QString& menusFile);

private:
    QMenu* ment_;
};

} // namespace Tavrel
