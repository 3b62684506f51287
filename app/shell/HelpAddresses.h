#pragma once

#include <QString>

namespace Tavrel {

// The addresses the Help commands and the About window open, made from the user's settings:
// web pages under the site base, manual pages, and the two mail drafts.
class HelpAddresses {
public:
    static QString Contents();
    static QString Flowchart();
    static QString Faq();
    static QString TechnicalSupport();
    static QString ProductPage();
    static QString Maker();
    static QString Blog();
    static QString BlogFeed();
    // A page of the online manual.
    static QString Manual(const QString& page);
    // mailto: drafts; every text is encoded as a query value, so no character of it can end
    // the address or start another field.
    static QString SupportDraft();
    static QString Recommendation();
};

} // namespace Tavrel
