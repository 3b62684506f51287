#include "app/editor/InputOrder.h"

namespace Tavrel {

bool InputOrder::Load() {
    return std::exchange(m_Document, Document::Loading) != Document::Loading;
}

void InputOrder::Loaded() {
    m_Document = Document::Open;
}

void InputOrder::Open() {
    m_Document = Document::Opening;
    m_AnnouncedHeld = false;
}

// An answer that comes after a load took over from its opening is taken as the next opening's.
InputOrder::Opened InputOrder::OpeningAnswered() {
    if (m_Document == Document::Loading)
        return Opened::Loading;
    if (m_AnnouncedHeld)
        return Opened::Again;
    m_Document = Document::Open;
    return Opened::Open;
}

void InputOrder::Announced(bool held) {
    m_AnnouncedHeld = m_AnnouncedHeld || held;
}

} // namespace Tavrel
