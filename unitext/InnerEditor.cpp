/*
 * Picks the editor kind for a style and keeps the length limit that typing is checked against.
 */
#include "unitext/InnerEditor.h"

#include "unitext/LineEditor.h"
#include "unitext/PlainEditor.h"

namespace Lumitext {
namespace {
constexpr int kLargest = 0x7FFFFFFE;
}

InnerEditor* InnerEditor::Create(const EditorStyle& style, QWidget* parent) {
    if (style.MultiLine)
        return new PlainEditor(style, parent);
    return new LineEditor(style, parent);
}

void InnerEditor::SetLimit(int limit) {
    m_Limit = limit == 0 ? kLargest : limit;
}

// With a limit of 10 and a length of 7, 3 characters fit; at length 12 none do.
int InnerEditor::Room(int length) const {
    if (m_Limit <= 0 || m_Limit >= kLargest)
        return -1;
    return std::max(0, m_Limit - length);
}

bool InnerEditor::AcceptsTyping(const QString& text) const {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The selection's length is left out because typed text replaces it.
    const int room = Room(Length() - (end - start));
    return room < 0 || text.size() <= room;
}

} // namespace Lumitext
