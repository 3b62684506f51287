#include "scheduler/UnattendedHost.h"

#include <utility>

namespace Tavrels {

UnattendedHost::UnattendedHost(Pump pump, Sleep sleep)
    : pump_(std::move(pump)), sleep_(std::move(sleep)) {}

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
    if (milliseconds > 0)
        sleep_(milliseconds);
}

} // namespace Tavrels
