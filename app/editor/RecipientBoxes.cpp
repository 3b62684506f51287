/*
 * Drives the three recipient boxes and the one suggestion list. Each box gets a RecipientLines
 * validator and this event filter. A text change works out the matches for the word at the caret,
 * then refills the list and places it. Keys, focus changes and clicks on a box steer the list or
 * hide it. Fill, the arrow keys and Enter all read matches_ and filled_, so txt_Change resets
 * filled_ at the same time as it clears the list.
 */
#include "app/editor/RecipientBoxes.h"

#include "app/editor/AddressSuggestions.h"
#include "app/editor/RecipientLines.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <algorithm>

namespace Tavrel {

RecipientBoxes::RecipientBoxes(std::array<QLineEdit*, 3> boxes, QListWidget* lstFilter, Hooks hooks,
                               QObject* parent)
    : QObject(parent), boxes_(boxes), list_(lstFilter), hooks_(std::move(hooks)),
      filling_(new QTimer(this)) {
    // One-line rows alike: the list lays out many thousands without measuring each.
    list_->setUniformItemSizes(true);
    filling_->setSingleShot(true);
    // Fill restarts this timer with a zero interval, so each further piece waits for the next turn
    // of the event loop.
    connect(filling_, &QTimer::timeout, this, [this] { Fill(false); });
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = boxes_[i];
        box->setValidator(new RecipientLines(box));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, i] { txt_Change(i); });
    }
}

void RecipientBoxes::txt_Change(int Index) {
    hooks_.markChanged();
    // The change is marked even while ready is false; only the suggestions are skipped then.
    if (!hooks_.ready())
        return;
    const QString word =
        AddressSuggestions::GetCurrentWord(boxes_[Index]->text(), Caret(Index)).text;
    matches_ = Matches(word);
    filled_ = 0;
    list_->clear();
    Fill(false);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    Place(Index);
    if (list_->count() > 0) {
        list_->show();
        list_->raise();
    } else {
        list_->hide();
    }
}

QStringList RecipientBoxes::Matches(const QString& word) {
    const QStringList prompts = hooks_.prompts();
    if (prompts != prompts_) { // the same list is told at once by its shared data
        prompts_ = prompts;
        sorted_ = AddressSuggestions::Sorted(prompts);
        word_.clear();
        matches_ = sorted_;
    }
    // Narrowing works from the last matches only when the new word contains the previous one.
    // Typing "jo" after "j" filters the "j" matches, while deleting back to "j" starts over from
    // sorted_.
    const QStringList& from = word.contains(word_) ? matches_ : sorted_;
    word_ = word;
    return AddressSuggestions::Matching(from, word);
}

void RecipientBoxes::Fill(bool all) {
    constexpr qsizetype Piece = 500; // far more than the list shows at once
    // With all false, at most Piece more rows are added: 1200 matches fill as 500, 1000 and 1200
    // over three turns.
    const qsizetype end = all ? matches_.size() : std::min(filled_ + Piece, matches_.size());
    if (end > filled_) {
        list_->addItems(matches_.mid(filled_, end - filled_));
        filled_ = end;
    }
    if (filled_ < matches_.size())
        filling_->start(0);
    else
        filling_->stop();
}

qsizetype RecipientBoxes::Caret(int Index) const {
    const QLineEdit* box = boxes_[Index];
    return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

void RecipientBoxes::Place(int Index) {
    QLineEdit* box = boxes_[Index];
    const QString line = AddressSuggestions::LineBeforeCaret(box->text(), Caret(Index));
    // The caret's offset inside the box, converted to twips because Placement works in twips.
    const double offset = box->fontMetrics().horizontalAdvance(line) * TwipsPerPixel;
    list_->setGeometry(
        ToPixels(AddressSuggestions::Placement(FromPixels(box->geometry()), offset)));
}

bool RecipientBoxes::txt_KeyDown(int, int KeyCode) {
    if (KeyCode == Qt::Key_Up || KeyCode == Qt::Key_Down) {
        // Every match goes in first, so the wrap lands on the real last match and not on the last
        // piece loaded.
        if (KeyCode == Qt::Key_Up && list_->currentRow() <= 0)
            Fill(true); // Up from the top wraps to the last suggestion
        const int row =
            AddressSuggestions::Walk(list_->currentRow(), list_->count(), KeyCode == Qt::Key_Up);
        if (row >= 0)
            list_->setCurrentRow(row);
    }
    // Returning false lets eventFilter still pass the same key to txt_KeyPress.
    return false;
}

bool RecipientBoxes::txt_KeyPress(int Index, int KeyCode) {
    // Keys pass on to the box unless the list is showing rows.
    if (list_->count() == 0 || !list_->isVisible())
        return false;
    if (KeyCode == Qt::Key_Escape) {
        list_->hide();
        // Esc is not used up: the box still gets the key after the list hides.
        return false;
    }
    if (KeyCode != Qt::Key_Return && KeyCode != Qt::Key_Enter)
        return false;
    QLineEdit* box = boxes_[Index];
    const QListWidgetItem* entry = list_->currentItem();
    const auto accepted =
        AddressSuggestions::Accept(box->text(), Caret(Index), entry ? entry->text() : QString());
    box->setText(accepted.text);
    box->setCursorPosition(int(accepted.caret));
    list_->hide();
    // Returning true keeps Enter from reaching the box.
    return true;
}

int RecipientBoxes::IndexOf(QObject* watched) const {
    for (int i = 0; i < 3; ++i)
        if (watched == boxes_[i])
            return i;
    return -1;
}

bool RecipientBoxes::eventFilter(QObject* watched, QEvent* event) {
    const int index = IndexOf(watched);
    if (index < 0)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return txt_KeyDown(index, key) || txt_KeyPress(index, key);
    }
    case QEvent::FocusOut:
        list_->hide();
        break;
    case QEvent::MouseButtonPress:
        hooks_.hidePanels();
        break;
    case QEvent::MouseButtonDblClick:
        hooks_.doubleClicked(index);
        break;
    default:
        break;
    }
    return false;
}

} // namespace Tavrel
