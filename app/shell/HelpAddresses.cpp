/*
 * Builds the help, site and mail addresses from the user settings: site pages join the SiteBase
 * setting with a page path, other addresses are settings read as they stand, and the two drafts
 * are mailto addresses with a subject and a body.
 */
#include "app/shell/HelpAddresses.h"

#include "app/Version.h"
#include "mailcore/data/UserSettings.h"

#include <QUrl>
#include <QUrlQuery>

namespace Tavrel {

namespace {

QString Setting(const char* key) {
    return Mailcore::UserSettings::Value(QLatin1String(key));
}

QString SiteBase(const char* page) {
    // No separator is added, so SiteBase has to carry its own trailing slash: a base ending in /
    // plus faq.htm gives the page.
    return Setting("SiteBase") + QLatin1String(page);
}

QString Draft(const QString& to, const QString& subject, const QString& body) {
    QUrlQuery query;
    // Each value is percent-encoded as UTF-8 before it is added, so the body's line breaks and any
    // non-ASCII letters travel as %XX sequences.
    query.addQueryItem(QStringLiteral("subject"),
                       QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The recipient goes in the path; Recommendation passes an empty one, leaving the draft
    // without a recipient.
    url.setPath(to);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString HelpAddresses::Contents() {
    return SiteBase("help");
}

QString HelpAddresses::Flowchart() {
    return SiteBase("help/overview/operational-flowchart.htm");
}

QString HelpAddresses::Faq() {
    return SiteBase("faq.htm");
}

QString HelpAddresses::TechnicalSupport() {
    return SiteBase("support.htm");
}

QString HelpAddresses::ProductPage() {
    return Setting("ProductPage");
}

QString HelpAddresses::Maker() {
    return Setting("MakerURL");
}

QString HelpAddresses::Blog() {
    return Setting("BlogURL");
}

QString HelpAddresses::BlogFeed() {
    return Blog() + QStringLiteral("/feed");
}

QString HelpAddresses::Manual(const QString& page) {
    // page is joined as it stands, so HelpBase or page has to carry the slash between them.
    return Setting("HelpBase") + page;
}

QString HelpAddresses::SupportDraft() {
    return Draft(Setting("SupportEmail"),
                 QStringLiteral("Support request: Corvimo ") + QLatin1String(Version::Number),
                 QStringLiteral("Hello,\n\nplease help me with the following questions:\n\n"));
}

QString HelpAddresses::Recommendation() {
    return Draft({}, QStringLiteral("Have a look at Corvimo"),
                 QStringLiteral("Hi,\n\nI send my mail with Corvimo and think you may like it "
                                "too.\nProduct page: ") +
                     ProductPage() + QStringLiteral("\nDownload: ") + Setting("DownloadPage") +
                     u'\n');
}

} // namespace Tavrel
