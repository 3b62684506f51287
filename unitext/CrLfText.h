#pragma once

#include <QString>

namespace Lumitext {

// A multi-line box shows one break per line; its interface speaks CR LF and counts a break as
// two characters, as code that searches the text expects. The mapping lives here alone.
class CrLfText {
public:
    // Editor text of interface text: CR LF, CR and LF each become one break.
    static QString ToEditor(const QString& text);
    // Interface text of raw editor text (paragraph separators as breaks).
    static QString ToInterface(const QString& raw);
    // Interface position of an editor position, and back; a position inside a CR LF pair
    // maps to the break.
    static int ToInterfacePosition(const QString& raw, int editorPosition);
    static int ToEditorPosition(const QString& raw, int interfacePosition);
    static int InterfaceLength(const QString& raw);
    // A cut of text at `at`, moved back where it would split a surrogate pair or a CR LF.
    static int WholeCut(const QString& text, int at);
};

} // namespace Lumitext
