/*
 * Finds the text that a signature menu entry inserts: the signature's own content file from the
 * store, else the file linked on the first list record with that name. Only the linked file can
 * count as HTML, judged by its .htm or .html suffix.
 */
#include "app/editor/SignatureInsert.h"

#include "foundation/TxtFile.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SignatureStore.h"

#include <QFileInfo>

namespace Tavrel {

std::optional<SignatureInsert::Text>
SignatureInsert::Resolve(const QString& name, const QString& signsPath, const QString& signsFile) {
    const Fundal::TxtFile txt;
    const QString own = Mailcore::SignatureStore(signsPath, signsFile).ContentFile(name);
    if (!own.isEmpty() && QFileInfo(own).isFile())
        return Text{txt.AutoRead(own), false};
    for (const QStringList& fields : Mailcore::RecordLists::Records(signsFile)) {
        if (fields[0] != name)
            continue;
        const QString linked = fields.value(1);
        // The first record with the name decides: a missing link ends the search without trying
        // later records.
        if (linked.isEmpty() || !QFileInfo(linked).isFile())
            return std::nullopt;
        const QString suffix = QFileInfo(linked).suffix().toLower();
        return Text{txt.AutoRead(linked), suffix == u"htm" || suffix == u"html"};
    }
    return std::nullopt;
}

} // namespace Tavrel
