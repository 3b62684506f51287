/*
 * Routes the option buttons' mouse events through one event filter. A press emits Pressed. A move
 * writes the hovered button's tool tip into the panel, unless the panel shows SendingText.
 */
#include "app/editor/OptionHints.h"

#include "mailcore/sending/SpaceTrim.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace Tavrel {

OptionHints::OptionHints(QLabel* panel, QObject* parent) : QObject(parent), panel_(panel) {}

void OptionHints::Watch(QWidget* option) {
    // Without mouse tracking, moves reach the filter only while a mouse button is held.
    option->setMouseTracking(true);
    option->installEventFilter(this);
}

QString OptionHints::HintText(const QString& toolTip) {
    return Mailcore::SpaceTrim::IsBlank(toolTip) ? QStringLiteral(" Ready.") : u' ' + toolTip;
}

bool OptionHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        Q_EMIT Pressed();
    else if (event->type() == QEvent::MouseMove && panel_->text() != QLatin1String(SendingText))
        panel_->setText(HintText(static_cast<QWidget*>(watched)->toolTip()));
    return QObject::eventFilter(watched, event);
}

} // namespace Tavrel
