#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

class QKeyEvent;
class QPushButton;

namespace Tavrel {

// The common frame of the recipient and macro dialogs: buttons whose access keys the
// dialog runs itself, keys seen before the focused control, tool tips from tips.dll, boxes
// titled with the application title, and Help handed out as a page name.
class FlatDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr auto AppTitle = "Corvimo";

    // The dialog's keys are handled as the key goes down, so a short press counts.
    FlatDialog(QWidget* parent, const QString& name, const QString& caption);

    // Design positions are in twips; 15 twips make one pixel.
    static QRect FromTwips(int left, int top, int width, int height);

    // Boxes titled with the application title; keys name texts of tips.dll.
    static void Inform(const QString& key);
    static void InformText(const QString& text);
    static void Exclaim(const QString& text);
    static bool AskYesNo(const QString& key);
    static QString Tip(const QString& key);

Q_SIGNALS:
    void HelpRequested(const QString& page);

protected:
    // A button, drawn as one, with its access key left to the dialog, so one press runs one
    // command.
    QPushButton* AddButton(const QString& name, const QString& caption, const QRect& geometry);
    // Tool tips of tips.dll, after every control is made.
    void ApplyTips();
    // The client area ends 90 twips right of and below the anchors.
    void FitTo(const QWidget* widthAnchor, const QWidget* heightAnchor);
    // Called with every key event of the dialog and its controls at the dialog's moment,
    // once, before the focused control sees it. The event is never swallowed. A dialog whose
    // keys must end where they run leaves this alone and gives them to a DialogKeys.
    virtual void OnKey(QKeyEvent*) {}
    // The focused control takes typed text: keys like Delete edit it, not a list.
    bool FocusTypesText() const;
    // Runs the Help button: F1 in every dialog.
    void RequestHelp(const QString& page);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void Watch(QObject* object);
    bool FirstReceiver(QObject* watched, const QEvent* event) const;

    // The key just run and its first receiver, to know it again as it travels up.
    const QEvent* lastKey_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

// Hands the dialog's help pages to the desktop: the help base address of the user's settings
// followed by the page.
void OpenHelpInBrowser(FlatDialog& dialog);

// True for Alt+key with Alt as the only modifier.
bool IsAltKey(const QKeyEvent* event, int key);

} // namespace Tavrel
