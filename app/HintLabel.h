#pragma once

#include <QStringList>

class QLabel;

namespace Tavrel {

// A status label that shows hover hints: it wraps its words and is as high as the longest of the
// texts it shows (the hints and its text now) needs at its width, never lower than it is.
class HintLabel {
public:
    static void Fit(QLabel* label, const QStringList& texts);
};

} // namespace Tavrel
