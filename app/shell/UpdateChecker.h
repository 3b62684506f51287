#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace Tavrel {

class Downloader;

// Seconds to wait for the version file and the release notes.
struct UpdateTimeouts {
    int version = 9;
    int notes = 36;
};

// Looks for a newer release on the product's site: the version file names the latest release,
// the release-notes file says what is new. A version whose number is higher than the program's
// own is offered; the offer's box shows the notes as plain text. The downloads do not hold up the
// window: the outcome comes by Finished.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class Mode { AtStartUp, OnRequest };
    Q_ENUM(Mode)
    // Accepted: the user wants the download page.
    enum class Result { NoOffer, Declined, Accepted };
    Q_ENUM(Result)
    using Timeouts = UpdateTimeouts;

    // base: the site's root address, ending in "/"; only https is asked.
    UpdateChecker(Downloader& net, QString base, Timeouts timeouts = {}, QObject* parent = nullptr);

    // At start-up every outcome without an offer is silent; on request a site that is no https
    // address says UPDATE_NOT_HTTPS, a missing or implausible version NET_FAILED, and the own or
    // an older version NO_NEWVER. Finished comes once per start, at
    // once when there is nothing to download.
    void Start(Mode mode);
    bool Running() const { return running_; }

    // Whether version is newer than the program's own: a higher number, or the same number
    // with a suffix (5.22b, a later build). Nothing when it does not begin with a number.
    static std::optional<bool> NewerVersion(const QString& version);

Q_SIGNALS:
    void Finished(Tavrel::UpdateChecker::Result result);

private:
    bool SafeBase() const;
    void Say(const char* key) const;
    void VersionArrived(const std::optional<QString>& content);
    void NotesArrived(const std::optional<QString>& content);
    // Downloads a file of the site; the answer reaches arrived only while this checker lives.
    void Fetch(const char* file, int timeoutSeconds, qint64 maxBytes,
               void (UpdateChecker::*arrived)(const std::optional<QString>&));
    void Finish(Result result);

    Downloader& net_;
    QString base_;
    Timeouts timeouts_;
    Mode mode_ = Mode::AtStartUp;
    bool running_ = false;
};

} // namespace Tavrel
