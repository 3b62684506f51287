#include "foundation/GenFuns.h"

namespace Fundal {

QString GenFuns::LongToHTMLColor(qint32) const {
    return {};
}
bool GenFuns::InVar(const QVariant&, const QVariantList&) const {
    return false;
}
void GenFuns::AdjListColWid(QTreeWidget*) const {}
qint32 GenFuns::GetFilesQty(const QString&) const {
    return -1;
}
bool GenFuns::CheckShortcut(const QString&) const {
    return false;
}
QString GenFuns::GetSysTempPath() const {
    return {};
}
QString GenFuns::GetEnglishWeekday(qint16) const {
    return {};
}
QString GenFuns::GetEnglishShortMonth(qint16) const {
    return {};
}

} // namespace Fundal
