#pragma once

#include <QString>

namespace Qpx {

// A subject as a header line and a log line can hold it: line breaks, tabs and the other
// control characters become blanks, as in display names; NUL, which readers take for the end
// of the text, is dropped.
class SubjectText {
public:
    static QString Clean(const QString& subject);
};

} // namespace Qpx
