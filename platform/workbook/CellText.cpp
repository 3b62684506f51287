#include "platform/workbook/CellText.h"

#include <QLocale>

namespace Platform {

QString CellText::Number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace Platform
