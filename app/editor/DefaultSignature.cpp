/*
 * Finds the text a new message's signature starts from, and places it below a line for typing.
 * Find gives nothing when adding is off or the name is blank. Otherwise the signature's own file
 * under signsPath is read as plain text, or else the file linked by the list line for that name,
 * read as HTML by its extension.
 */
#include "app/editor/DefaultSignature.h"

#include "foundation/TxtFile.h"
#include "mailcore/sending/SpaceTrim.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SafeName.h"

#include <QFileInfo>

namespace Tavrel {

std::optional<DefaultSignature::Text> DefaultSignature::Find(const QString& autoAdd,
                                                             const QString& name,
                                                             const QString& signsPath,
                                                             const QString& signsFile) {
    if (autoAdd == u"False" || Mailcore::SpaceTrim::IsBlank(name))
        return std::nullopt;
    const Fundal::TxtFile txt;
    const QString own = Mailcore::SafeName::FilePath(signsPath, QStringLiteral("sign_"), name,
                                                     QStringLiteral(".dll"));
    if (!own.isEmpty() && QFileInfo(own).isFile())
        return Text{txt.AutoRead(own), false};
    // Only the first line naming the signature counts: an empty or missing link there ends the
    // search with nothing, and later lines are not tried.
    for (const QStringList& fields : Mailcore::RecordLists::Records(signsFile)) {
        if (fields.value(0) != name)
            continue;
        const QString linked = fields.value(1);
        if (linked.isEmpty() || !QFileInfo(linked).isFile())
            return std::nullopt;
        const QString lower = linked.toLower();
        return Text{txt.AutoRead(linked), lower.endsWith(u".htm") || lower.endsWith(u".html")};
    }
    return std::nullopt;
}

QString DefaultSignature::BelowTyping(const QString& text) {
    static const QString Break = QStringLiteral("\r\n");
    int emptyLines = 0;
    // Counts leading CR LF pairs, up to two. Example: "\r\nSig" has one, so one pair goes in
    // front; text starting with two or more is returned unchanged.
    while (emptyLines < 2 && text.mid(emptyLines * Break.size()).startsWith(Break))
        ++emptyLines;
    return Break.repeated(2 - emptyLines) + text;
}

} // namespace Tavrel
