/*
 * Passes each editor change to markChanged unless it happens inside AsProgram, whose depth counter
 * keeps it silent.
 */
#include "app/editor/RichBodyChanges.h"

#include "app/editor/HtmlEditor.h"

#include <QScopedValueRollback>

namespace Tavrel {

RichBodyChanges::RichBodyChanges(HtmlEditor& editor, std::function<void()> markChanged)
    : QObject(&editor), m_MarkChanged(std::move(markChanged)) {
    connect(&editor, &HtmlEditor::DocumentChanged, this, [this] {
        if (m_ProgramChanges == 0)
            m_MarkChanged();
    });
}

void RichBodyChanges::AsProgram(const std::function<void()>& change) {
    // The old depth comes back on return or on an exception, so nested calls stay silent until the
    // outermost one ends.
    QScopedValueRollback depth(m_ProgramChanges, m_ProgramChanges + 1);
    change();
}

} // namespace Tavrel
