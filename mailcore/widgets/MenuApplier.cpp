/*
 * Rebuilds a run-time sub-menu, marking each action it adds so that the next call removes those
 * and nothing else.
 */
#include "mailcore/widgets/MenuApplier.h"

#include <QAction>
#include <QMenu>

namespace Mailcore {

namespace {

// Design-time actions, the placeholder included, never carry this property and so are never
// removed.
constexpr auto RunTimeEntry = "mailcoreRunTimeEntry";

} // namespace

QList<QAction*> MenuApplier::Apply(QMenu* menu, QAction* placeholder, const QStringList& captions) {
    QList<QAction*> added;
    if (!menu)
        return added;
    if (placeholder)
        placeholder->setVisible(true);
    // actions() returns a copy, so removing from the menu does not disturb the loop.
    for (QAction* action : menu->actions()) {
        if (action->property(RunTimeEntry).toBool()) {
            menu->removeAction(action);
            delete action;
        }
    }
    for (const QString& caption : captions) {
        QAction* action = menu->addAction(caption);
        action->setProperty(RunTimeEntry, true);
        added << action;
    }
    // An empty caption list disables the whole menu.
    menu->setEnabled(!captions.isEmpty());
    if (placeholder && !captions.isEmpty())
        placeholder->setVisible(false);
    return added;
}

} // namespace Mailcore
