#pragma once

#include <QObject>

namespace Tavrel {

// Counts the presses given to the page's input, once each: while a document loads, the editor
// watches the whole program as well as the input, and sees them twice. A touch or a pen counts
// too, as the page may make a press of it: a count above the page's only loses a paste its
// place, one below would misplace it.
class PressCounter : public QObject {
public:
    using QObject::QObject;
    quint64 Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override;
};

} // namespace Tavrel
