#include "app/editor/RecipientBoxes.h"

#include "app/editor/AddressSuggestions.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace Tavrel {

RecipientBoxes::RecipientBoxes(std::array<QLineEdit*, 3> boxes, QListWidget* lstFilter, Hooks hooks,
                               QObject* parent)
    : QObject(parent), boxes_(boxes), list_(lstFilter), hooks_(std::move(hooks)) {
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = boxes_[i];
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, i] { txt_Change(i); });
    }
}

void RecipientBoxes::txt_Change(int Index) {
    hooks_.markChanged();
    if (!hooks_.ready())
        return;
    const QString word =
        AddressSuggestions::GetCurrentWord(boxes_[Index]->text(), Caret(Index)).text;
    list_->clear();
    list_->addItems(AddressSuggestions::Suggestions(hooks_.prompts(), word));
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

qsizetype RecipientBoxes::Caret(int Index) const {
    const QLineEdit* box = boxes_[Index];
    return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

void RecipientBoxes::Place(int Index) {
    QLineEdit* box = boxes_[Index];
    const QString line = AddressSuggestions::LineBeforeCaret(box->text(), Caret(Index));
    const double offset = box->fontMetrics().horizontalAdvance(line) * TwipsPerPixel;
    list_->setGeometry(
        ToPixels(AddressSuggestions::Placement(FromPixels(box->geometry()), offset)));
}

bool RecipientBoxes::txt_KeyDown(int, int KeyCode) {
    if (KeyCode == Qt::Key_Up || KeyCode == Qt::Key_Down) {
        const int row =
            AddressSuggestions::Walk(list_->currentRow(), list_->count(), KeyCode == Qt::Key_Up);
        if (row >= 0)
            list_->setCurrentRow(row);
    }
    return false;
}

bool RecipientBoxes::txt_KeyPress(int Index, int KeyCode) {
    if (list_->count() == 0 || !list_->isVisible())
        return false;
    if (KeyCode == Qt::Key_Escape) {
        list_->hide();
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
