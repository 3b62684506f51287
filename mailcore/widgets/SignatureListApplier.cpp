/*
 * Turns signature list data into rows of the options dialog's tree and entries of the signature
 * menu, and maps a menu entry back to the name it stands for. LoadSignatureList reads the store at
 * the data folder's paths, with the default taken from the shared options, and passes the result
 * to Apply.
 */
#include "mailcore/widgets/SignatureListApplier.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/MenuApplier.h"

#include <QAction>
#include <QTreeWidget>

namespace Mailcore {

QList<QAction*> SignatureListApplier::Apply(QTreeWidget* list, QMenu* menu, QAction* placeholder,
                                            const SignatureListData& data,
                                            const ShowSignature& showFirst) {
    if (list) {
        QList<ListRow> rows;
        for (const QString& name : data.Names)
            rows << ListRow{{name}, {}, false};
        // A negative BoldRow means no default signature, so no row is bold.
        if (data.BoldRow >= 0)
            rows[data.BoldRow].Bold = true;
        ListApplier::Apply(list, rows);
        // Runs only when the list has rows and showFirst holds a callable.
        if (list->topLevelItemCount() > 0 && showFirst)
            showFirst(list->topLevelItem(0));
    }
    // The menu is filled even when list is null.
    return MenuApplier::Apply(menu, placeholder, data.MenuCaptions);
}

QList<QAction*> SignatureListApplier::LoadSignatureList(QTreeWidget* list, QMenu* menu,
                                                        QAction* placeholder,
                                                        const ShowSignature& showFirst) {
    const DataPaths& paths = DataFolders::Paths();
    const SignatureStore store(paths.psSignsPath, paths.psSignsFile);
    return Apply(list, menu, placeholder, store.LoadSignatureList(Options::Shared().psSignOpt[0]),
                 showFirst);
}

// A null entry gives an empty name. For example, "Work (default)" gives "Work", and "Work" stays
// as it is.
QString SignatureListApplier::NameOf(const QAction* entry) {
    QString name = entry ? entry->text() : QString();
    const QString mark = QStringLiteral(" (default)");
    if (name.endsWith(mark))
        name.chop(mark.size());
    return name;
}

} // namespace Mailcore
