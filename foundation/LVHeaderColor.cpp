/*
 * Keeps one coloured header in process-wide state. Hooking saves that header's style sheet, and
 * unhooking or moving to another view restores it. The colours are applied as a section style
 * sheet built with LongToHTMLColor.
 */
#include "foundation/LVHeaderColor.h"

#include "foundation/GenFuns.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

namespace Fundal {

namespace {

struct Hooked {
    // QPointer becomes null when the header is destroyed, so unhook never touches a deleted
    // widget.
    QPointer<QHeaderView> header;
    QString formerStyle;
};

Hooked& hooked() {
    static Hooked state;
    return state;
}

QHeaderView* headerOf(QWidget* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

void unhook() {
    Hooked& state = hooked();
    if (state.header)
        state.header->setStyleSheet(state.formerStyle);
    // The state is cleared even when the header is already gone, so the next hook starts fresh.
    state = Hooked();
}

} // namespace

void LVHeaderColor::HookListViewHeader(QWidget* Handle, bool SetUnset, qint32 BgColor,
                                       qint32 ForeColor) {
    if (!SetUnset) {
        unhook();
        return;
    }
    QHeaderView* header = headerOf(Handle);
    // Widgets other than tree and table views are ignored, and the current hook stays as it was.
    if (!header)
        return;
    // Colouring the same header again keeps the style saved at the first hook, so unhooking later
    // restores the look it had before any colouring.
    if (hooked().header != header) {
        unhook();
        hooked() = {header, header->styleSheet()};
    }
    const GenFuns gen;
    header->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
            .arg(gen.LongToHTMLColor(BgColor), gen.LongToHTMLColor(ForeColor)));
}

} // namespace Fundal
