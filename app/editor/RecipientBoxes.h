#pragma once

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

class QListWidget;
class QLineEdit;
class QTimer;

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
    // The suggestions for a word: narrowed from the last ones when the word holds the last
    // word (a prompt holding it holds that one too), else from all prompts, sorted once.
    QStringList Matches(const QString& word);
    // Adds the next rows of the suggestions to the list, all of them when all is true.
    void Fill(bool all);

    std::array<QLineEdit*, 3> boxes_;
    QListWidget* list_;
    Hooks hooks_;
    QStringList prompts_; // as last given, to tell when they change
    QStringList sorted_;
    QString word_;
    QStringList matches_;
    qsizetype filled_ = 0; // of matches_, shown in the list
    // The list is filled a piece per turn of the event loop, so that a key waits for one piece
    // at most, never for a hundred thousand rows.
    QTimer* filling_;
};

} // namespace Tavrel
