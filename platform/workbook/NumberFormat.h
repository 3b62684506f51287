#pragma once

#include <QString>

#include <optional>

namespace Platform {

// A number cell as a spreadsheet shows it under its number format: dates and times, fixed
// decimals, thousands, percent, scientific and fractions. A format it cannot render gives nothing,
// and the caller shows the plain value.
class NumberFormat {
public:
    // The format code of a built-in format id; empty for General and for an id it does not know.
    static QString BuiltIn(int id);

    // value under code; date1904 for a workbook that counts its dates from 1904.
    static std::optional<QString> Show(double value, const QString& code, bool date1904 = false);
};

} // namespace Platform
