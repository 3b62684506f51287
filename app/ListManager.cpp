#include "app/ListManager.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPushButton>

namespace Tavrel {

ListManager::ListManager(QWidget* parent, const QString& name, const QString& caption,
                         const char* helpPage)
    : FlatDialog(parent, name, caption, KeyMoment::Release),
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
    list->setFocus();
}

void ListManager::RunIfEnabled(QPushButton* button, void (ListManager::*command)()) {
    if (button->isEnabled())
        (this->*command)();
}

void ListManager::OnKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1)
        sbtHelp_->click();
    else if (IsAltKey(event, Qt::Key_A))
        RunIfEnabled(sbtAdd_, &ListManager::Add);
    else if (IsAltKey(event, Qt::Key_E))
        RunIfEnabled(sbtEdit_, &ListManager::Edit);
    else if (event->key() == Qt::Key_Delete)
        RunIfEnabled(sbtDel_, &ListManager::Delete);
}

} // namespace Tavrel
