#include "foundation/TxtFile.h"

namespace Fundal {

bool TxtFile::AppendLine(const QString&, const QString&) const {
    return false;
}
QString TxtFile::ReadLastLine(const QString&) const {
    return {};
}
qint32 TxtFile::GetLineQty(const QString&) const {
    return 0;
}
bool TxtFile::DeleteLine(const QString&, const QString&, const QString&, qint16) const {
    return false;
}
bool TxtFile::ModifyLine(const QString&, const QString&, const QString&, const QString&,
                         qint16) const {
    return false;
}
bool TxtFile::FindLine(const QString&, const QString&) const {
    return false;
}
qint32 TxtFile::GetLineNoByFind(const QString&, const QString&, bool) const {
    return 0;
}
QString TxtFile::GetLineStrByFind(const QString&, const QString&, bool) const {
    return {};
}
bool TxtFile::WriteByCharset(const QString&, const QString&, const QString&) const {
    return false;
}
QString TxtFile::ReadByCharset(const QString&, const QString&) const {
    return {};
}
QString TxtFile::AutoRead(const QString&) const {
    return {};
}
QString TxtFile::GetEncoding(const QString&) const {
    return QStringLiteral("ANSI");
}

} // namespace Fundal
