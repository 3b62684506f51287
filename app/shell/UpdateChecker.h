#pragma once

#include <QString>

namespace Tavrel {

class Downloader;

// Seconds to wait for the version file and the release notes.
struct UpdateTimeouts {
    int version = 9;
    int notes = 36;
};

// Looks for a newer release on the product's site: the version file names the latest release,
// the release-notes file says what is new. Any other version than the program's own is offered;
// the offer's box shows the notes as plain text.
class UpdateChecker {
public:
    enum class Mode { AtStartUp, OnRequest };
    // Accepted: the user wants the download page.
    enum class Result { NoOffer, Declined, Accepted };
    using Timeouts = UpdateTimeouts;

    // base: the site's root address, ending in "/"; only https is asked.
    UpdateChecker(Downloader& net, QString base, Timeouts timeouts = {});

    // At start-up every outcome without an offer is silent; on request a missing or implausible
    // version says NET_FAILED and the own version NO_NEWVER.
    Result Check(Mode mode);

    static bool NewerVersion(const QString& version);

private:
    bool SafeBase() const;
    void Say(Mode mode, const char* key) const;

    Downloader& net_;
    QString base_;
    Timeouts timeouts_;
};

} // namespace Tavrel
