/*
 * Turns a custom sender into one Tab-separated line: ToLine trims each field for the stored
 * record, while RowLine joins the fields untrimmed.
 */
#include "mailcore/data/CustomSender.h"

#include "mailcore/data/RecordField.h"

#include <QStringList>

namespace Mailcore {

QString CustomSender::ToLine() const {
    return QStringList{RecordField::Trimmed(DispName), RecordField::Trimmed(EmailAddr),
                       RecordField::Trimmed(Remark)}
        .join(QLatin1Char('\t'));
}

QString CustomSender::RowLine() const {
    return QStringList{DispName, EmailAddr, Remark}.join(QLatin1Char('\t'));
}

} // namespace Mailcore
