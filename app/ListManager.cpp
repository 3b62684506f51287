/*
 * Makes the five buttons and routes their clicks and the DialogKeys keys to the subclass's Add,
 * Edit and Delete. The keys and the double-click go through RunIfEnabled, so they act only while
 * the matching button is enabled.
 */
#include "app/ListManager.h"

#include "app/DialogKeys.h"

#include <QAbstractItemView>
#include <QPushButton>

namespace Tavrel {

ListManager::ListManager(QWidget* parent, const QString& name, const QString& caption,
                         const char* helpPage)
    : FlatDialog(parent, name, caption),
      sbtAdd_(AddButton(QStringLiteral("sbtAdd"), QStringLiteral("&Add..."), {})),
      sbtEdit_(AddButton(QStringLiteral("sbtEdit"), QStringLiteral("&Edit..."), {})),
      sbtDel_(AddButton(QStringLiteral("sbtDel"), QStringLiteral("Delete"), {})),
      sbtClose_(AddButton(QStringLiteral("sbtClose"), QStringLiteral("Close"), {})),
      sbtHelp_(AddButton(QStringLiteral("sbtHelp"), QStringLiteral("Help"), {})),
      helpPage_(helpPage) {
    connect(sbtAdd_, &QPushButton::clicked, this, [this] { Add(); });
    connect(sbtEdit_, &QPushButton::clicked, this, [this] { Edit(); });
    connect(sbtDel_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(sbtClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbtHelp_, &QPushButton::clicked, this,
            [this] { RequestHelp(QString::fromLatin1(helpPage_)); });
    // Delete with any modifier.
    const auto remove = [this] {
        // Checked against the Delete button, so the key does nothing while that button is
        // disabled.
        RunIfEnabled(sbtDel_, &ListManager::Delete);
    };
    // The lookup takes Delete with any modifier, since commands given to Add match their modifiers
    // exactly; Alt+A and Alt+E stay exact.
    keys_ = new DialogKeys(this, [remove](int key, Qt::KeyboardModifiers) {
        return key == Qt::Key_Delete ? std::function<void()>(remove) : std::function<void()>();
    });
    // F1 clicks the Help button, so it requests the same page as a click does.
    keys_->Add(Qt::Key_F1, Qt::NoModifier, [this] { sbtHelp_->click(); });
    keys_->Add(Qt::Key_A, Qt::AltModifier, [this] { RunIfEnabled(sbtAdd_, &ListManager::Add); });
    keys_->Add(Qt::Key_E, Qt::AltModifier, [this] { RunIfEnabled(sbtEdit_, &ListManager::Edit); });
}

void ListManager::EditOnDoubleClick(QAbstractItemView* list) {
    connect(list, &QAbstractItemView::doubleClicked, this,
            [this] { RunIfEnabled(sbtEdit_, &ListManager::Edit); });
}

void ListManager::FocusOrder(QWidget* list, std::initializer_list<QWidget*> buttons) {
    QWidget* previous = list;
    for (QWidget* button : buttons) {
        setTabOrder(previous, button);
        previous = button;
    }
    // The focus goes to the list once the tab order is set.
    list->setFocus();
}

// A member pointer lets one guard serve Add, Edit and Delete; the virtual call reaches the
// subclass.
void ListManager::RunIfEnabled(QPushButton* button, void (ListManager::*command)()) {
    if (button->isEnabled())
        (this->*command)();
}

} // namespace Tavrel
