/*
 * Maps a released key on a tab of the options dialog to the button it runs, using two fixed
 * tables. F1 is checked first, then Delete, then Alt with a letter, then Ctrl+A on the signature
 * tab; any other key gives the empty Target.
 */
#include "app/settings/OptionsKeys.h"

namespace Tavrel {

namespace {

using Group = OptionsKeys::Group;
using Target = OptionsKeys::Target;

// The index of Help among the buttons that all tabs share.
constexpr int HelpIndex = 3;

// tab is the page index, key a Qt key code, and target the button's group and index.
struct Row {
    int tab;
    int key;
    Target target;
};

// The letters are those the buttons' captions mark; the Delete buttons of the record tabs have
// no letter and answer to the Delete key.
constexpr Row AltKeys[] = {
    {0, Qt::Key_A, {Group::Proxy, 0}},  {0, Qt::Key_E, {Group::Proxy, 1}},
    {0, Qt::Key_C, {Group::Proxy, 5}},  {0, Qt::Key_L, {Group::Proxy, 3}},
    {0, Qt::Key_D, {Group::Proxy, 4}},  {1, Qt::Key_A, {Group::SMTP, 0}},
    {1, Qt::Key_E, {Group::SMTP, 1}},   {1, Qt::Key_C, {Group::SMTP, 2}},
    {1, Qt::Key_L, {Group::SMTP, 4}},   {1, Qt::Key_D, {Group::SMTP, 5}},
    {2, Qt::Key_A, {Group::Sender, 0}}, {2, Qt::Key_E, {Group::Sender, 1}},
    {2, Qt::Key_C, {Group::Sender, 2}}, {2, Qt::Key_L, {Group::Sender, 4}},
    {2, Qt::Key_D, {Group::Sender, 5}}, {3, Qt::Key_E, {Group::Sign, 2}},
    {3, Qt::Key_L, {Group::Sign, 3}},   {3, Qt::Key_D, {Group::Sign, 0}},
    {3, Qt::Key_R, {Group::Sign, 1}},   {3, Qt::Key_U, {Group::Sign, 4}},
    {3, Qt::Key_M, {Group::Sign, 7}},
};

constexpr Row DeleteKeys[] = {
    {0, Qt::Key_Delete, {Group::Proxy, 2}},
    {1, Qt::Key_Delete, {Group::SMTP, 3}},
    {2, Qt::Key_Delete, {Group::Sender, 3}},
};

// Searches the rows in order, and the first row with the same tab and key wins; a miss gives
// Group::None with index -1.
template <size_t N> Target Find(const Row (&rows)[N], int tab, int key) {
    for (const Row& row : rows)
        if (row.tab == tab && row.key == key)
            return row.target;
    return {};
}

} // namespace

OptionsKeys::Target OptionsKeys::Lookup(int tab, int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F1)
        return {Group::Shared, HelpIndex};
    // Keypad and other flags are masked out, so that Alt alone compares equal.
    const auto mask =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Delete)
        return Find(DeleteKeys, tab, key);
    if (mask == Qt::AltModifier)
        return Find(AltKeys, tab, key);
    if (mask == Qt::ControlModifier && tab == 3 && key == Qt::Key_A)
        return {Group::SelectSignText, 0};
    return {};
}

} // namespace Tavrel
