/*
 * Builds the toolbar tlb from a fixed table of captions and image numbers, with the images taken
 * from the application style's standard icons. An entry with image -1 adds a separator, and
 * separators count as actions, so the numbers that Button takes include them. Only the "OBO"
 * button is checkable.
 */
#include "app/shell/MainToolBar.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolBar>

namespace Tavrel {

namespace {

// Caption and image per entry; an empty caption is a separator.
struct Entry {
    const char* caption;
    int image;
};

// Counting separators, Expand is the 18th entry (six buttons, a separator, two, a separator, four,
// a separator, Find, a separator, Expand), which matches ExpandButton. Image 12 is not used by any
// entry here, which leaves it for RestoreImage.
constexpr Entry Entries[] = {{"New", 0},       {"Open", 1},     {"Save", 2},      {"OBO", 3},
                             {"Send", 4},      {"Schedule", 5}, {"", -1},         {"Undo", 6},
                             {"Redo", 7},      {"", -1},        {"Cut", 8},       {"Copy", 9},
                             {"Paste", 10},    {"Delete", 13},  {"", -1},         {"Find", 14},
                             {"", -1},         {"Expand", 11},  {"", -1},         {"Options", 15},
                             {"Template", 16}, {"Macro", 17},   {"Contacts", 18}, {"", -1},
                             {"Help", 19},     {"", -1},        {"Flowchart", 20}};

QList<QIcon> ImageList() {
    using P = QStyle::StandardPixmap;
    // The position in this array is the image number used by Entries, from 0 to 20, so reordering
    // it changes the buttons' images.
    const P pictures[] = {P::SP_FileIcon,
                          P::SP_DialogOpenButton,
                          P::SP_DialogSaveButton,
                          P::SP_FileDialogListView,
                          P::SP_ArrowRight,
                          P::SP_FileDialogDetailedView,
                          P::SP_ArrowBack,
                          P::SP_ArrowForward,
                          P::SP_DialogDiscardButton,
                          P::SP_FileLinkIcon,
                          P::SP_DialogApplyButton,
                          P::SP_TitleBarMaxButton,
                          P::SP_TitleBarNormalButton,
                          P::SP_TrashIcon,
                          P::SP_FileDialogContentsView,
                          P::SP_ComputerIcon,
                          P::SP_DirIcon,
                          P::SP_FileDialogInfoView,
                          P::SP_DirHomeIcon,
                          P::SP_DialogHelpButton,
                          P::SP_MessageBoxInformation};
    QList<QIcon> images;
    for (P picture : pictures)
        images << QApplication::style()->standardIcon(picture);
    return images;
}

} // namespace

// images_ is declared after bar_, so it is filled before the constructor body reads it in the
// loop.
MainToolBar::MainToolBar(QWidget* parent) : bar_(new QToolBar(parent)), images_(ImageList()) {
    bar_->setObjectName(QStringLiteral("tlb"));
    bar_->setMovable(false);
    bar_->setFloatable(false);
    ShowCaptions(true);
    bar_->setIconSize(QSize(20, 20));
    for (const Entry& entry : Entries) {
        if (entry.image < 0) {
            bar_->addSeparator();
            continue;
        }
        QAction* button =
            bar_->addAction(images_.value(entry.image), QString::fromLatin1(entry.caption));
        button->setCheckable(QLatin1String(entry.caption) == QLatin1String("OBO"));
    }
}

void MainToolBar::ShowCaptions(bool show) const {
    bar_->setToolButtonStyle(show ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

// actions() includes separators. A number of 0 or one past the last entry gives a null pointer,
// because QList::value returns a default-constructed value out of range.
QAction* MainToolBar::Button(int number) const {
    return bar_->actions().value(number - 1);
}

} // namespace Tavrel
