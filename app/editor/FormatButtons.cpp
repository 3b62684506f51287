/*
 * Maps the main window's formatting buttons to editor commands through a fixed table, and tells
 * formatting buttons apart from the window's other buttons.
 */
#include "app/editor/FormatButtons.h"

#include "app/editor/HtmlCommand.h"

#include <utility>

namespace Tavrel {

namespace {

// Pairs of button index and HtmlCommand number. Indices left out of the table get no command,
// including 9 to 11 for the palette.
constexpr std::pair<int, int> Commands[] = {
    {6, HtmlCommand::Bold},          {7, HtmlCommand::Italic},        {8, HtmlCommand::Underline},
    {14, HtmlCommand::NumberedList}, {15, HtmlCommand::BulletedList}, {16, HtmlCommand::Outdent},
    {17, HtmlCommand::Indent},       {18, HtmlCommand::AlignLeft},    {19, HtmlCommand::Centre},
    {20, HtmlCommand::AlignRight},   {22, HtmlCommand::Hyperlink},    {23, HtmlCommand::Unlink},
    {24, HtmlCommand::Picture}};

} // namespace

int FormatButtons::CommandOf(int index) {
    for (const auto& [button, command] : Commands)
        if (button == index)
            return command;
    // 0 can mean "no command" because every command listed here is 5000 or more.
    return 0;
}

bool FormatButtons::IsFormatting(int index) {
    // The palette buttons have no command of their own, so they are added by index: CommandOf(9)
    // gives 0, yet IsFormatting(9) is true.
    return CommandOf(index) != 0 || index == ForeColour || index == BackColour ||
           index == ColourDialog;
}

} // namespace Tavrel
