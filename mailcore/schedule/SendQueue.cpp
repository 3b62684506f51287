#include "mailcore/schedule/SendQueue.h"

#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "platform/files/StoredFile.h"
#include "platform/text/TextLimit.h"

#include <utility>

namespace Mailcore {

SendQueue::SendQueue(QString fileName) : file_(std::move(fileName)) {}

QStringList SendQueue::Names(QString* unreadable) const {
    using Platform::StoredFile;
    const auto read = StoredFile::Read(file_, StoredFile::Kind::Record);
    const auto text = read.Ok() ? Fundal::LineFile::Decode(file_, read.bytes) : std::nullopt;
    if (text)
        return Fundal::LineFile::Split(*text);
    if (unreadable && read.status != StoredFile::Status::Missing)
        *unreadable = read.Ok() ? Platform::TextLimit::Refusal(file_) : read.why;
    return {};
}

void SendQueue::Add(const QString& name) const {
    const Fundal::TxtFile txt;
    if (!txt.FindLine(file_, name))
        ErrorPolicy::Check(txt.AppendLine(file_, name),
                           QStringLiteral("add %1 to %2").arg(name, file_));
}

void SendQueue::Remove(const QString& name) const {
    ErrorPolicy::Check(Fundal::TxtFile().DeleteLine(file_, name),
                       QStringLiteral("remove %1 from %2").arg(name, file_));
}

} // namespace Mailcore
