/*
 * Builds the tray menu from a fixed table and stores each item's main-window command as a
 * property. Connect later turns each stored command into a queued call on the main window.
 * LoadCaptions replaces the designed captions with the language file's, which it finds through the
 * object names set here.
 */
#include "app/shell/TrayMenu.h"

#include "foundation/GenFuns.h"

#include <QMenu>

namespace Tavrel {

namespace {

// Item, designed caption, and the main window's command; a separator has no caption.
struct Item {
    const char* name;
    const char* caption;
    const char* command;
};

// The table's order is the menu's order. Each name stays fixed, because the language file finds
// the captions by these names.
constexpr Item Items[] = {
    {"ments", "&Show Corvimo", "RestoreFromTray"},
    {"mentsa", nullptr, nullptr},
    {"menth", "&Help Contents", "menhh_Click"},
    {"mento", "Operational &Flowchart", "menho_Click"},
    {"mentsb", nullptr, nullptr},
    {"mentf", "Fre&quently Asked Questions", "menhf_Click"},
    {"mentw", "Product Home Pa&ge", "menhw_Click"},
    {"mentb", "&Blog", "menhb_Click"},
    {"mentr", "Blog F&eed", "menhr_Click"},
    {"mentc", "&Contact Support", "menhc_Click"},
    {"mentsc", nullptr, nullptr},
    {"mentl", "Check for &Updates", "menhl_Click"},
    {"mentsd", nullptr, nullptr},
    {"mentt", "&Technical Support", "menht_Click"},
    {"mentse", nullptr, nullptr},
    {"mente", "&Recommend to a Friend", "menhe_Click"},
    {"mentsf", nullptr, nullptr},
    {"menta", "&About", "menha_Click"},
    {"mentsg", nullptr, nullptr},
    {"mentu", "Exit &Only This Program", "menfu_Click"},
    {"mentx", "E&xit", "menfx_Click"},
};

} // namespace

TrayMenu::TrayMenu(QWidget* parent) : QWidget(parent), ment_(new QMenu(this)) {
    // This object name picks the language file's section for the captions.
    setObjectName(QStringLiteral("frmPubSender"));
    ment_->setObjectName(QStringLiteral("ment"));
    for (const Item& item : Items) {
        // A null caption makes a separator, which still gets its name so the order of named
        // entries is kept.
        QAction* action = item.caption ? ment_->addAction(QString::fromUtf8(item.caption))
                                       : ment_->addSeparator();
        action->setObjectName(QLatin1String(item.name));
        if (item.command)
            action->setProperty("command", QByteArray(item.command));
    }
    hide();
}

void TrayMenu::Connect(QObject* main) {
    for (QAction* action : ment_->actions()) {
        const QByteArray command = action->property("command").toByteArray();
        if (command.isEmpty())
            continue;
        // Queued: the command may end the program, which takes the menu with it, so it runs
        // once the menu has finished with the click.
        connect(action, &QAction::triggered, main, [main, command] {
            // The slot is found by name at run time, so a command that main lacks runs nothing.
            QMetaObject::invokeMethod(main, command.constData(), Qt::QueuedConnection);
        });
    }
}

void TrayMenu::LoadCaptions(const QString& menusFile) {
    // A fresh GenFuns object is used for this one call, and the captions are set on this widget's
    // children by their object names.
    Fundal::GenFuns().SetMenuCaption(this, menusFile);
}

} // namespace Tavrel
