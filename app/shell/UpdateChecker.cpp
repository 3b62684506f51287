/*
 * Checks for an update in steps: Start validates the site address, Fetch downloads the version
 * file, VersionArrived judges it, and then the notes are fetched and offered in a box. Each path
 * ends in Finish, which clears running_ and emits Finished once. The downloads answer through
 * callbacks that hold a QPointer, so a checker destroyed meanwhile receives nothing.
 */
#include "app/shell/UpdateChecker.h"

#include "app/Version.h"
#include "app/shell/Downloader.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QPointer>
#include <QUrl>
#include <QVersionNumber>

namespace Tavrel {

namespace {

using Platform::MessageBoxSeam;

// A version text outside these lengths is no answer (an error page, an empty reply).
constexpr int ShortestVersion = 3;
// For example "5.3" (3 characters) is accepted, while "5.22 beta 2" (11 characters) is rejected.
constexpr int LongestVersion = 9;
// Notes of this length or less are no release notes.
constexpr int ShortestNotes = 3;
// The most bytes taken of each file: room for a version and its blanks and line ends, and for
// notes that fit a message box. A longer reply is no answer and is not read to its end.
constexpr qint64 VersionBytes = 64;
// The notes are limited to 64 KiB.
constexpr qint64 NotesBytes = 64 * 1024;

} // namespace

UpdateChecker::UpdateChecker(Downloader& net, QString base, Timeouts timeouts, QObject* parent)
    : QObject(parent), net_(net), base_(std::move(base)), timeouts_(timeouts) {}

std::optional<bool> UpdateChecker::NewerVersion(const QString& version) {
    // suffix receives the index where the numeric part ends. normalized drops trailing zeros, so
    // "5.22.0" equals "5.22".
    qsizetype suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(version, &suffix).normalized();
    if (number.isNull())
        return std::nullopt;
    const int order = QVersionNumber::compare(
        number, QVersionNumber::fromString(QLatin1String(Version::Number)).normalized());
    // With a program at 5.22: "5.3" gives [5,3] against [5,22] and is not newer; "5.22" ends at
    // index 4 of 4 and is not newer; "5.22b" ends at index 4 of 5 and is newer.
    return order > 0 || (order == 0 && suffix < version.size());
}

bool UpdateChecker::SafeBase() const {
    // Strict parsing rejects a malformed address, which the plain check in Start lets through.
    const QUrl base(base_, QUrl::StrictMode);
    return base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty();
}

void UpdateChecker::Say(const char* key) const {
    // Boxes appear only on request. NO_NEWVER and NO_UPDATE_SITE are informational, and every
    // other key shows as a warning.
    if (mode_ == Mode::OnRequest)
        MessageBoxSeam::Show(QLatin1String(key) == QLatin1String("NO_NEWVER") ||
                                     QLatin1String(key) == QLatin1String("NO_UPDATE_SITE")
                                 ? MessageBoxSeam::Style::Information
                                 : MessageBoxSeam::Style::Exclamation,
                             QLatin1String(AppTitle), Mailcore::Tips::GetTip(QLatin1String(key)));
}

void UpdateChecker::Start(Mode mode) {
    mode_ = mode;
    running_ = true;
    // Each refusal here calls Finish before Start returns, so Finished must be connected before
    // Start is called.
    if (base_.trimmed().isEmpty()) {
        Say("NO_UPDATE_SITE");
        Finish(Result::NoOffer);
    } else if (QUrl(base_).scheme() != QLatin1String("https")) {
        Say("UPDATE_NOT_HTTPS");
        Finish(Result::NoOffer);
    } else if (!SafeBase()) {
        Say("NET_FAILED");
        Finish(Result::NoOffer);
    } else {
        Fetch("latestver.txt", timeouts_.version, VersionBytes, &UpdateChecker::VersionArrived);
    }
}

void UpdateChecker::Fetch(const char* file, int timeoutSeconds, qint64 maxBytes,
                          void (UpdateChecker::*arrived)(const std::optional<QString>&)) {
    // The file name is appended to base as it stands, which is why base has to end in "/".
    net_.Download(QUrl(base_ + QLatin1String(file)), timeoutSeconds, maxBytes,
                  [self = QPointer(this), arrived](const std::optional<QString>& content) {
                      if (self)
                          (self->*arrived)(content);
                  });
}

// A failed or timed-out download is no version, as an implausible one is.
void UpdateChecker::VersionArrived(const std::optional<QString>& content) {
    // A failed download becomes an empty text, which fails the length check below.
    const QString version = content.value_or(QString()).trimmed();
    const auto newer = NewerVersion(version);
    if (version.size() < ShortestVersion || version.size() > LongestVersion || !newer) {
        Say("NET_FAILED");
        Finish(Result::NoOffer);
    } else if (!*newer) {
        Say("NO_NEWVER");
        Finish(Result::NoOffer);
    } else {
        Fetch("update.txt", timeouts_.notes, NotesBytes, &UpdateChecker::NotesArrived);
    }
}

void UpdateChecker::NotesArrived(const std::optional<QString>& content) {
    // Missing or near-empty notes end the check without any box, even on request.
    if (!content || content->size() < ShortestNotes) {
        Finish(Result::NoOffer);
        return;
    }
    // The start-up offer uses the plain OK/Cancel box, and a requested check uses the question
    // style.
    const auto style = mode_ == Mode::AtStartUp ? MessageBoxSeam::Style::OkCancel
                                                : MessageBoxSeam::Style::QuestionOkCancel;
    const auto answer = MessageBoxSeam::Show(style, QLatin1String(AppTitle),
                                             Mailcore::Tips::GetTip(QStringLiteral("UPGRADE")) +
                                                 QStringLiteral("\n\n") + *content);
    // Any answer other than OK counts as Declined.
    Finish(answer == MessageBoxSeam::Answer::Ok ? Result::Accepted : Result::Declined);
}

void UpdateChecker::Finish(Result result) {
    // running_ is cleared before the signal, so a Finished handler sees Running() as false and can
    // start again.
    running_ = false;
    Q_EMIT Finished(result);
}

} // namespace Tavrel
