#include "mailcore/schedule/SendQueue.h"

#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/schedule/LineFile.h"

#include <utility>

namespace Mailcore {

SendQueue::SendQueue(QString fileName) : file_(std::move(fileName)) {}

QStringList SendQueue::Names() const {
    return LineFile::Read(file_).value_or(QStringList());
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
