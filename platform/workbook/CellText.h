#pragma once

#include <QString>

namespace Platform {

// How a cell's value reads as text. Spreadsheets keep 15 significant digits and round from
// that decimal form, so 1.005 shown with two decimals is 1.01, not the binary value's 1.00.
class CellText {
public:
    // The General format in a standard column: up to 11 characters (one more for a minus),
    // exponent form only where the plain form does not fit: 100000, 0.0005, 1.23457E+11.
    static QString Number(double value);
    // value with places decimals, rounded half away from zero.
    static QString Fixed(double value, int places);
};

} // namespace Platform
