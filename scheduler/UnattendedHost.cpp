#include "scheduler/UnattendedHost.h"

#include <algorithm>
#include <utility>

namespace Tavrels {

UnattendedHost::UnattendedHost(Pump pump, Sleep sleep, Stop stop)
    : pump_(std::move(pump)), sleep_(std::move(sleep)), stop_(std::move(stop)) {}

void UnattendedHost::Begin(const Mailcore::SendSettings& settings) {
    settings_ = settings;
}

void UnattendedHost::Template(const QString& subject, const QString& content) {
    subject_ = subject;
    content_ = content;
}

QString UnattendedHost::Mode() const {
    return QStringLiteral("A");
}

void UnattendedHost::Wait(int milliseconds) {
    if (!stop_) {
        if (milliseconds > 0)
            sleep_(milliseconds);
        return;
    }
    // In slices, so that a stop request does not wait out a pause of minutes.
    constexpr int Slice = 200;
    for (int left = milliseconds; left > 0 && !StopRequested(); left -= Slice)
        sleep_(std::min(left, Slice));
}

} // namespace Tavrels
