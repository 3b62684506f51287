/*
 * Attaches event filters to line edits. One selects all text each time the box gains the focus.
 * The other swallows key presses whose text is anything but one digit, except the navigation,
 * Enter, Escape and deleting keys. Each filter is made with the box as parent, so it goes with the
 * box.
 */
#include "app/settings/TextBoxRules.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace Tavrel {

namespace {

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // A mouse click places the caret after the focus arrives; select once it has.
            QPointer box = static_cast<QLineEdit*>(watched);
            box->selectAll();
            // The zero-delay call runs after the pending click has placed the caret; the QPointer
            // check skips it if the box is gone by then.
            QTimer::singleShot(0, box, [box] {
                if (box)
                    box->selectAll();
            });
        }
        return false;
    }
};

class DigitsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
        case Qt::Key_Delete: // deletes, as in any box; it types no character
            return false;
        default:
            break;
        }
        const QString text = key->text();
        // Keys with no text, such as arrows or Home, pass through.
        if (text.isEmpty())
            return false;
        // Returning true eats the press: "7" passes, while "a" or a two-character text from one
        // event is dropped.
        return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
    }
};

} // namespace

void TextBoxRules::SelectAllOnFocus(QLineEdit* box) {
    box->installEventFilter(new SelectAllFilter(box));
}

void TextBoxRules::DigitsOnly(QLineEdit* box) {
    box->installEventFilter(new DigitsFilter(box));
}

} // namespace Tavrel
