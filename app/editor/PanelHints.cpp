/*
 * Reports each hover over the given widgets to a function the caller supplies, and works out the
 * text a hover should set in the panel; that function decides whether to apply it.
 */
#include "app/editor/PanelHints.h"

#include "mailcore/sending/SendProcedure.h"

#include <QEvent>
#include <QWidget>

namespace Tavrel {

PanelHints::PanelHints(const QList<QWidget*>& widgets, Hover hover, QObject* parent)
    : QObject(parent), m_Hover(std::move(hover)) {
    for (QWidget* widget : widgets) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

std::optional<QString> PanelHints::PanelText(const QString& panel, const QString& toolTip) {
    // Checking the sending status first keeps a running send's message from being overwritten by a
    // hover.
    if (panel == QLatin1String(Mailcore::SendProcedure::SendingStatus))
        return std::nullopt;
    if (toolTip.trimmed().isEmpty())
        return QLatin1String(Mailcore::SendProcedure::ReadyStatus);
    return u' ' + toolTip;
}

bool PanelHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        m_Hover(static_cast<QWidget*>(watched));
    return false;
}

} // namespace Tavrel
