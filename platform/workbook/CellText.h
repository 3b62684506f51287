#pragma once

#include <QString>

namespace Platform {

// How a cell's value reads as text.
class CellText {
public:
    // The shortest form that reads back as the same number: 42 is "42", not "42.0".
    static QString Number(double value);
};

} // namespace Platform
