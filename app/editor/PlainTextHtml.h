#pragma once

#include <QString>

namespace Tavrel {

// Plain text as HTML that shows it as typed: line ends become breaks, and every blank that a
// page would fold away (at a line's start or end, or after another blank) a non-breaking one.
class PlainTextHtml {
public:
    static QString FromText(const QString& text);
};

} // namespace Tavrel
