#include "app/shell/UpdateChecker.h"

#include "app/Version.h"
#include "app/shell/Downloader.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QUrl>

namespace Tavrel {

namespace {

using Platform::MessageBoxSeam;

// A version text outside these lengths is no answer (an error page, an empty reply).
constexpr int ShortestVersion = 3;
constexpr int LongestVersion = 9;
// Notes of this length or less are no release notes.
constexpr int ShortestNotes = 3;
// The most bytes taken of each file: room for a version and its blanks and line ends, and for
// notes that fit a message box. A longer reply is no answer and is not read to its end.
constexpr qint64 VersionBytes = 64;
constexpr qint64 NotesBytes = 64 * 1024;

} // namespace

UpdateChecker::UpdateChecker(Downloader& net, QString base, Timeouts timeouts)
    : net_(net), base_(std::move(base)), timeouts_(timeouts) {}

bool UpdateChecker::NewerVersion(const QString& version) {
    return version != QLatin1String(Version::Number);
}

bool UpdateChecker::SafeBase() const {
    const QUrl base(base_, QUrl::StrictMode);
    return base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty();
}

void UpdateChecker::Say(Mode mode, const char* key) const {
    if (mode == Mode::OnRequest)
        MessageBoxSeam::Show(QLatin1String(key) != QLatin1String("NET_FAILED")
                                 ? MessageBoxSeam::Style::Information
                                 : MessageBoxSeam::Style::Exclamation,
                             QLatin1String(AppTitle), Mailcore::Tips::GetTip(QLatin1String(key)));
}

UpdateChecker::Result UpdateChecker::Check(Mode mode) {
    if (base_.trimmed().isEmpty()) {
        Say(mode, "NO_UPDATE_SITE");
        return Result::NoOffer;
    }
    if (!SafeBase()) {
        Say(mode, "NET_FAILED");
        return Result::NoOffer;
    }
    const QString version = net_.Download(QUrl(base_ + QStringLiteral("latestver.txt")),
                                          timeouts_.version, VersionBytes)
                                .trimmed();
    if (version.size() < ShortestVersion || version.size() > LongestVersion) {
        Say(mode, "NET_FAILED");
        return Result::NoOffer;
    }
    if (!NewerVersion(version)) {
        Say(mode, "NO_NEWVER");
        return Result::NoOffer;
    }
    const QString notes =
        net_.Download(QUrl(base_ + QStringLiteral("update.txt")), timeouts_.notes, NotesBytes);
    if (notes.size() < ShortestNotes)
        return Result::NoOffer;
    const auto style = mode == Mode::AtStartUp ? MessageBoxSeam::Style::OkCancel
                                               : MessageBoxSeam::Style::QuestionOkCancel;
    const auto answer = MessageBoxSeam::Show(style, QLatin1String(AppTitle),
                                             Mailcore::Tips::GetTip(QStringLiteral("UPGRADE")) +
                                                 QStringLiteral("\n\n") + notes);
    return answer == MessageBoxSeam::Answer::Ok ? Result::Accepted : Result::Declined;
}

} // namespace Tavrel
