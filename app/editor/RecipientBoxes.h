#pragma once

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

class QListWidget;
class QLineEdit;

namespace Tavrel {

// The recipient boxes txt(0) To, txt(1) CC and txt(2) BCC with their address suggestions: a
// change marks the message and offers the prompts that hold the word at the caret in lstFilter
// under the caret; Up and Down walk the list, Enter takes its entry, Esc hides it.
class RecipientBoxes : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> ready;          // false while code fills the message fields
        std::function<void()> markChanged;    // a change of a box
        std::function<QStringList()> prompts; // psPrompts
        std::function<void()> hidePanels;     // a click: the palette and the list
        std::function<void(int index)> doubleClicked;
    };

    RecipientBoxes(std::array<QLineEdit*, 3> boxes, QListWidget* lstFilter, Hooks hooks,
                   QObject* parent = nullptr);

    void txt_Change(int Index);
    // True when the key was used up.
    bool txt_KeyDown(int Index, int KeyCode);
    bool txt_KeyPress(int Index, int KeyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int IndexOf(QObject* watched) const;
    // The caret is the selection's start.
    qsizetype Caret(int Index) const;
    void Place(int Index);

    std::array<QLineEdit*, 3> boxes_;
    QListWidget* list_;
    Hooks hooks_;
};

} // namespace Tavrel
