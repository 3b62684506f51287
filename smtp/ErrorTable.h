#pragma once

#include "smtp/Enums.h"

#include <QString>

namespace Qpx {

// The component's error codes, the socket error numbers they stand for and their fixed texts.
class ErrorTable {
public:
    // The code for a socket error number; 0 for a number outside the table.
    static int CodeOfSocketError(int number);
    // The text of a code; empty for 0 or an unknown code.
    static QString Text(int code);
};

} // namespace Qpx
