#include "CommandFixture.h"
#include "app/shell/MainControls.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace Testing {
namespace {

const QString Sending = QLatin1String(Mailcore::SendProcedure::SendingStatus);

class MenuHelpTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        // The program's own menu help beside the key tips.
        const QString copy = Mailcore::Tips::Folder() + QStringLiteral("/menutips.dll");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVIMO_BIN_DIR "/menutips.dll"), copy));
        Main().Form_Load();
    }

    void Hover(const char* menu, QAction* item) {
        Q_EMIT Main().Menus().Menu(QLatin1String(menu))->hovered(item);
    }
    void Enter(QWidget* control) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(control, &enter);
    }
    void SetPanel(const QString& text) { Main().Panel(1)->setText(text); }
};

TEST_F(MenuHelpTest, MenuItemsShowTheirHelpByCaption) {
    // A shortcut is no part of the key.
    Hover("menf", Item("menfs"));
    EXPECT_EQ(PanelText(), QStringLiteral(" Send the message now"));

    // An item that opens a sub-menu leaves the panel alone; its items have help.
    Hover("ment", Item("ments"));
    EXPECT_EQ(PanelText(), QStringLiteral(" Send the message now"));
    Hover("ments", Item("mentsk"));
    EXPECT_EQ(PanelText(), QStringLiteral(" Pick recipients from the address book"));

    // Items made at run time are covered; one the file lacks shows one blank.
    QAction* added = Main().Menus().Menu(QStringLiteral("menis"))->addAction(QStringLiteral("Zed"));
    Hover("menis", added);
    EXPECT_EQ(PanelText(), QStringLiteral(" "));

    // A separator has no text: the panel keeps what it showed.
    SetPanel(QStringLiteral(" Kept"));
    Hover("menf", Main().Menus().Menu(QStringLiteral("menf"))->actions().at(3));
    EXPECT_EQ(PanelText(), QStringLiteral(" Kept"));
}

TEST_F(MenuHelpTest, HoverHints) {
    QLabel* subject = Main().Controls().lbl[92];
    const std::pair<const char*, const char*> tips[] = {
        {"To the point", " To the point"}, {"   ", " Ready."}, {"", " Ready."}};
    for (const auto& [tip, shown] : tips) {
        subject->setToolTip(QLatin1String(tip));
        SetPanel(QStringLiteral(" Menu help"));
        Enter(subject);
        EXPECT_EQ(PanelText(), QLatin1String(shown)) << tip;
    }

    // The window's free area, the toolbar and the frames say Ready.
    for (QWidget* area : {Main().centralWidget(), static_cast<QWidget*>(Main().ToolBar().Bar()),
                          static_cast<QWidget*>(Main().Controls().fra[0])}) {
        SetPanel(QStringLiteral(" Menu help"));
        Enter(area);
        EXPECT_EQ(PanelText(), QStringLiteral(" Ready.")) << area->objectName().toStdString();
    }
}

TEST_F(MenuHelpTest, TheSendingTextSurvivesMenusAndHover) {
    SetPanel(Sending);
    Hover("menf", Item("menfs"));
    Main().Controls().lbl[92]->setToolTip(QStringLiteral("Subject"));
    Enter(Main().Controls().lbl[92]);
    Enter(Main().centralWidget());
    EXPECT_EQ(PanelText(), Sending);
}

} // namespace
} // namespace Testing
