/*
 * Looks the encoding option up in the list once and uses the result twice: its Selected index for
 * the hidden box and its Caption for the checked menu item and the visible box.
 */
#include "mailcore/widgets/CharsetListApplier.h"

#include "mailcore/data/Options.h"
#include "mailcore/widgets/BoxApplier.h"
#include "mailcore/widgets/MenuApplier.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

namespace Mailcore {

QList<QAction*> CharsetListApplier::Apply(QComboBox* visible, QComboBox* hidden,
                                          QMenu* encodingMenu, QAction* placeholder,
                                          const CharsetList& list, const QString& encodingOption) {
    const CharsetList::Lookup found = list.GetCharsetName(encodingOption);
    if (hidden) {
        // Refill with empty text leaves nothing selected; found.Selected then picks the entry.
        BoxApplier::Refill(hidden, list.HiddenEntries(), {});
        hidden->setCurrentIndex(found.Selected);
    }
    const QList<QAction*> items = MenuApplier::Apply(encodingMenu, placeholder, list.Captions());
    // MenuApplier shows the placeholder while there are no captions; here it is hidden even then.
    if (placeholder)
        placeholder->setVisible(false);
    if (!items.isEmpty()) {
        // The group is parented to the menu and is exclusive by default, so checking one item
        // unchecks the others.
        auto* group = new QActionGroup(encodingMenu);
        for (QAction* item : items) {
            item->setCheckable(true);
            group->addAction(item);
        }
        // Items follow Captions order, one per caption; a negative position leaves no item
        // checked.
        if (const int position = list.RadioPosition(found.Caption); position >= 0)
            items[position]->setChecked(true);
    }
    if (visible)
        BoxApplier::Refill(visible, list.Captions(), found.Caption);
    return items;
}

QList<QAction*> CharsetListApplier::LoadCharsetList(QComboBox* visible, QComboBox* hidden,
                                                    QMenu* encodingMenu, QAction* placeholder) {
    // The list and the option are read afresh on each call.
    return Apply(visible, hidden, encodingMenu, placeholder, CharsetList::FromPlatform(),
                 Options::Shared().psOtherOpt[3]);
}

} // namespace Mailcore
