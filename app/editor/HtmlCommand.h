#pragma once

namespace Tavrel {

// The numbered commands of the rich body's editor; each acts on the selection or at the caret.
namespace HtmlCommand {
constexpr int Bold = 5000;
constexpr int Copy = 5002;
constexpr int Cut = 5003;
constexpr int Delete = 5004;
constexpr int Find = 5008;      // with its dialog
constexpr int Font = 5009;      // with its dialog
constexpr int Hyperlink = 5016; // with its dialog
constexpr int Picture = 5017;   // with its dialog
constexpr int Indent = 5018;
constexpr int Italic = 5023;
constexpr int Centre = 5024;
constexpr int AlignLeft = 5025;
constexpr int AlignRight = 5026;
constexpr int NumberedList = 5030;
constexpr int Outdent = 5031;
constexpr int Paste = 5032;
constexpr int Redo = 5033;
constexpr int SelectAll = 5035;
constexpr int BackColor = 5042;
constexpr int FontName = 5044;
constexpr int FontSize = 5045; // "1" to "7"
constexpr int ForeColor = 5046;
constexpr int Underline = 5048;
constexpr int Undo = 5049;
constexpr int Unlink = 5050;
constexpr int BulletedList = 5051;

// Execution options: the editor's default (its own dialog where the command has one), or none.
constexpr int DefaultBehaviour = 0;
constexpr int DontPrompt = 2;
} // namespace HtmlCommand

} // namespace Tavrel
