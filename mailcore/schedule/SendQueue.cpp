#include "mailcore/schedule/SendQueue.h"

#include "foundation/TxtFile.h"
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
        txt.AppendLine(file_, name);
}

void SendQueue::Remove(const QString& name) const {
    Fundal::TxtFile().DeleteLine(file_, name);
}

} // namespace Mailcore
