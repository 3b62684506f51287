/*
 * Builds the main window's menu bar from static tables of text entries, one table per top-level
 * menu. The constructor walks the list of menu heads, creates each top-level menu through AddMenu
 * and fills it with Build. Build parses entry after entry and keeps a stack of open menus, so ">"
 * and "<" entries nest sub-menus to any depth. Every item and every menu's own action is stored in
 * items_, and every menu in menus_, so that Item and Menu can find them later by key. Radio items
 * share one QActionGroup per menu, which RadioGroup finds or creates.
 */
#include "app/shell/MainMenus.h"

#include "foundation/ControlName.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace Tavrel {

namespace {

// One entry per line: "name|caption|shortcut|flags"; "-" a separator, ">name|caption" opens a
// sub-menu and "<" ends it. Flags: c checkable, r a radio item of its menu, h hidden; a name with
// "(i)" is a menu array.
constexpr const char* FileMenu[] = {"menfn|&New|Ctrl+N",
                                    "menfo|&Open...|Ctrl+O",
                                    "menfa|&Save|Ctrl+S",
                                    "-",
                                    "menfb|One &By One||c",
                                    "menfs|S&end|F5",
                                    "menfc|Sc&hedule...|F4",
                                    "-",
                                    "menfe|Expo&rt...",
                                    "menfi|&Import...",
                                    "-",
                                    "menfp|&Print|Ctrl+P",
                                    "-",
                                    "menfu|Exit Only &This Program",
                                    "menfx|E&xit",
                                    nullptr};
// A dash followed by text names the separator: "-menesa" becomes a separator whose object name is
// "menesa", while a bare "-" leaves the name empty.
constexpr const char* EditMenu[] = {"meneu|&Undo|Ctrl+Z",
                                    "mener|&Redo|Ctrl+Y",
                                    "-menesa",
                                    "menet|Cu&t|Ctrl+X",
                                    "menec|&Copy|Ctrl+C",
                                    "menep|&Paste|Ctrl+V",
                                    "mened|&Delete",
                                    "-menesb",
                                    "menea|Select &All|Ctrl+A",
                                    "-menesc",
                                    "menef|&Find...|F3",
                                    "-menesd",
                                    "menei|Remove Background P&icture",
                                    "meneo|Remove Background C&olour",
                                    "menes|Remove Background &Sound",
                                    "meneh|Remove &Hyperlink",
                                    "-menese",
                                    "menel|C&lear Recipients",
                                    nullptr};
constexpr const char* ViewMenu[] = {"menve|&Expand|F6", nullptr};
// The Signature and Macro sub-menus start with a single array item, "(None)" at index 0, stored
// under the full key such as "menissa(0)".
constexpr const char* InsertMenu[] = {">menia|&Attachment",
                                      "meniaa|&Files...",
                                      "meniaf|Fol&der...",
                                      "-",
                                      "meniao|&Open",
                                      "meniar|&Remove",
                                      "meniac|&Clear",
                                      "<",
                                      "-",
                                      "menit|&Text File...",
                                      "menip|&Picture...",
                                      "menil|Horizontal &Line",
                                      "menih|&Hyperlink...",
                                      "-",
                                      ">menis|&Signature",
                                      "menissa(0)|(None)",
                                      "<",
                                      ">menim|&Macro",
                                      "menimsa(0)|(None)",
                                      "<",
                                      nullptr};
// Radio items group by the menu that holds them, so Plain Text and Rich Text share the Format
// menu's group, the three priority items share the Priority sub-menu's group, and the hidden
// encoding item is alone in the Encoding group.
constexpr const char* FormatMenu[] = {"menof|&Font...",
                                      "-",
                                      "menoi|&Indent",
                                      "menod|&Outdent",
                                      "-",
                                      ">menob|&Background",
                                      "menobi|&Picture...",
                                      "menobc|&Colour...",
                                      "menobs|&Sound...",
                                      "<",
                                      "-",
                                      ">menoe|&Encoding",
                                      "menoesa(0)|Unicode (UTF-8)||rh",
                                      "<",
                                      "-",
                                      "menop|&Plain Text||r",
                                      "menor|&Rich Text||r",
                                      "-",
                                      ">menos|Priori&ty",
                                      "menosh(0)|&High||r",
                                      "menosh(1)|&Normal||r",
                                      "menosh(2)|&Low||r",
                                      "<",
                                      nullptr};
// The empty third field in "mentr|Request Read &Receipt||c" means no shortcut, which keeps the
// flags in the fourth field.
constexpr const char* ToolsMenu[] = {"mentr|Request Read &Receipt||c",
                                     ">ments|&Select Recipients",
                                     "mentsk|From &Address Book...",
                                     "mentsf|From &Files...",
                                     "<",
                                     "mentf|Save Reci&pients...",
                                     "-",
                                     "menta|Address &Book",
                                     "-",
                                     "mentv|&View Sending Log",
                                     "mentl|Open &Log Folder",
                                     "-",
                                     "mentt|&Templates...",
                                     "mentm|&Macros...",
                                     "menti|&Input Prompts...",
                                     "-",
                                     "mento|&Options...|F7",
                                     nullptr};
constexpr const char* HelpMenu[] = {"menhh|&Contents|F1",
                                    "menho|Operational &Flowchart",
                                    "-",
                                    "menhf|Fre&quently Asked Questions",
                                    "menhw|Product &Home Page",
                                    "menhb|&Blog",
                                    "menhr|Blog F&eed",
                                    "menhc|Contact &Support",
                                    "-",
                                    "menhl|Check for &Updates",
                                    "-",
                                    "menht|&Technical Support",
                                    "-",
                                    "menhe|&Recommend to a Friend",
                                    "-",
                                    "menha|&About",
                                    nullptr};

// "name(3)" -> name "name", index 3; "name" -> index -1.
std::pair<QString, int> SplitKey(const QString& key) {
    // For "menosh(1)": open is 6, the name is "menosh" and the index is the 1 character after the
    // parenthesis, so key.mid(7, 9 - 6 - 2) gives "1". The closing ')' is assumed to be the last
    // character.
    const qsizetype open = key.indexOf(u'(');
    if (open < 0)
        return {key, -1};
    return {key.left(open), key.mid(open + 1, key.size() - open - 2).toInt()};
}

// The object name drops the index, so all items of an array share one name and differ only by the
// index property.
void Name(QObject* object, const QString& key) {
    const auto [name, index] = SplitKey(key);
    object->setObjectName(name);
    if (index >= 0)
        object->setProperty(Fundal::ControlName::IndexProperty, index);
}

} // namespace

MainMenus::MainMenus(QMenuBar* bar) : bar_(bar) {
    // Each head is "name|caption", split the same way as the entries, and the order of this list
    // is the order of the menus on the bar.
    const std::pair<const char*, const char* const*> menus[] = {
        {"menf|&File", FileMenu},     {"mene|&Edit", EditMenu},     {"menv|&View", ViewMenu},
        {"meni|&Insert", InsertMenu}, {"meno|For&mat", FormatMenu}, {"ment|&Tools", ToolsMenu},
        {"menh|&Help", HelpMenu}};
    for (const auto& [head, entries] : menus) {
        const QStringList parts = QString::fromLatin1(head).split(u'|');
        Build(AddMenu(nullptr, parts[0], parts[1]), entries);
    }
}

// A null parent puts the menu on the bar and any other parent makes it a sub-menu. The menu's
// action is also stored in items_ under the same name, so Item returns a sub-menu's action as
// well.
QMenu* MainMenus::AddMenu(QMenu* parent, const QString& name, const QString& caption) {
    QMenu* menu = parent ? parent->addMenu(caption) : bar_->addMenu(caption);
    menu->setObjectName(name);
    menus_.insert(name, menu);
    items_.insert(name, menu->menuAction());
    return menu;
}

// open is a stack of menus, and its last element always receives the next entry. It starts with
// the top-level menu, which is never popped by a balanced table.
void MainMenus::Build(QMenu* menu, const char* const* entries) {
    QList<QMenu*> open{menu};
    for (; *entries; ++entries) {
        const QString entry = QString::fromLatin1(*entries);
        // Separators are tested before splitting on '|', because their text after the dash is a
        // name and not caption fields.
        if (entry.startsWith(u'-')) {
            QAction* separator = open.last()->addSeparator();
            separator->setObjectName(entry.mid(1));
            continue;
        }
        // "<" closes the current sub-menu, so later entries go back to its parent.
        if (entry == QStringLiteral("<")) {
            open.removeLast();
            continue;
        }
        const QStringList parts = entry.split(u'|');
        if (entry.startsWith(u'>')) {
            // The '>' is stripped from the name, and the new sub-menu is pushed so that the
            // entries up to the matching "<" land in it.
            open << AddMenu(open.last(), parts[0].mid(1), parts[1]);
            continue;
        }
        QAction* item = open.last()->addAction(parts[1]);
        Name(item, parts[0]);
        // QStringList::value returns an empty string for a missing field. "menfn|&New|Ctrl+N"
        // therefore has no flags, and "menfb|One &By One||c" has no shortcut and the flags "c".
        const QString shortcut = parts.value(2);
        const QString flags = parts.value(3);
        if (!shortcut.isEmpty())
            item->setShortcut(QKeySequence(shortcut));
        // A radio item is made checkable too, because the group only draws marks on checkable
        // actions.
        item->setCheckable(flags.contains(u'c') || flags.contains(u'r'));
        if (flags.contains(u'r'))
            RadioGroup(open.last())->addAction(item);
        item->setVisible(!flags.contains(u'h'));
        // The item is keyed by its full text including any index, so Item("menosh(1)") finds the
        // second priority item even though its object name is "menosh".
        items_.insert(parts[0], item);
    }
}

QActionGroup* MainMenus::RadioGroup(QMenu* menu) {
    // Only direct children are searched, so a sub-menu's group, which is parented to the sub-menu,
    // is never taken for its parent menu's group.
    auto* group = menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
    if (!group) {
        // Marks are set by position from code; the group only draws them as radio marks.
        group = new QActionGroup(menu);
        // ExclusiveOptional also allows no item to be checked, so a menu's radio items may all
        // start unmarked.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    return group;
}

// An unknown key gives a null pointer, because QHash::value returns a default-constructed value.
QAction* MainMenus::Item(const QString& key) const {
    return items_.value(key);
}

QMenu* MainMenus::Menu(const QString& name) const {
    return menus_.value(name);
}

} // namespace Tavrel
