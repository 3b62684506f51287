#pragma once

#include <QString>
#include <QStringList>

namespace Tavrel {

// The font names a user chooses from for the rich body: family names as the browser engine
// takes them. Where two foundries make a family, the font database tells them apart with the
// foundry in brackets ("Nimbus Sans [urw]"), which no page font matches; those become the
// family's own name, once.
class FontFamilies {
public:
    // A family name without a foundry in brackets.
    static QString Family(const QString& name);
    // The names without foundries, each once (regardless of case), in their order.
    static QStringList Of(const QStringList& names);
    // The installed families so.
    static QStringList Installed();
};

} // namespace Tavrel
