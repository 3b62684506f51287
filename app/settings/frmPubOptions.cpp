/*
 * Builds the options dialog in code: five tab pages made by builder methods, and a shared row of
 * buttons and a hint label that ArrangeTab places by absolute geometry on each tab change. The
 * shown buttons, list double-clicks and dialog keys all end in Button_Click, which hands the group
 * and index to per-tab handlers. Label, check box and radio captions are recorded once without
 * access-key marks and re-marked per tab, so only the current tab's controls carry one. A static
 * pointer follows the instance on screen for ShownSignatureBox, and closing runs done, which
 * reloads the main window's lists.
 */
#include "app/settings/frmPubOptions.h"

#include "app/DialogKeys.h"
#include "app/FocusChecks.h"
#include "app/HintLabel.h"
#include "app/MainWindowServices.h"
#include "app/settings/DetailDialog.h"
#include "app/settings/ListRows.h"
#include "app/settings/StatusLabelHints.h"
#include "app/settings/TextBoxRules.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/UserSettings.h"
#include "platform/process/ProcessLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Tavrel {

bool frmPubOptions::pblnClose = false;
// The instance last shown and not yet hidden or destroyed; hideEvent and the destructor clear it
// only while it still points at their own instance.
frmPubOptions* frmPubOptions::shown_ = nullptr;

// Integer division truncates: 90 twips give 6 pixels, 3675 give 245, and 100 also give 6.
int frmPubOptions::Px(int twips) {
    return twips / 15;
}

namespace {

constexpr int Margin = 90;

struct TabSize {
    int width;
    int height;
};
// The tab control enclosing each tab's lowest and rightmost control with the margin.
constexpr TabSize TabSizes[] = {
    {8550, 3675}, {8550, 3675}, {8550, 3675}, {8550, 3675}, {8580, 3645}};

using Fundal::ControlName;

// With autoDefault off, the button does not become the dialog's default when it has the focus, so
// Enter does not press it.
QPushButton* FlatButton(QWidget* parent, const QString& caption, const char* name, int index) {
    auto* button = ControlName::Named(new QPushButton(caption, parent), name, index);
    button->setAutoDefault(false);
    DropMnemonic(button);
    return button;
}

// A record list with its columns; the first two get their widths in twips, so that a port
// column does not take the room of a server name.
QTreeWidget* RecordList(QWidget* parent, int index, const QStringList& columns,
                        std::pair<int, int> widths) {
    auto* list = ControlName::Named(new QTreeWidget(parent), "lsv", index);
    list->setHeaderLabels(columns);
    // 3300 twips make a 220-pixel first column and 900 a 60-pixel second one; later columns keep
    // the default width.
    list->setColumnWidth(0, widths.first / 15);
    list->setColumnWidth(1, widths.second / 15);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Header clicks reach lsv_ColumnClick through the constructor; the tree's own sorting is not
    // enabled, so rows are reordered only there.
    list->header()->setSectionsClickable(true);
    return list;
}

// A list beside its column of buttons, from the top down.
void ListWithButtons(QWidget* page, QLabel* label, QTreeWidget* list,
                     const QList<QPushButton*>& buttons, QWidget* below = nullptr) {
    // The label, when given, spans both columns on top; the list takes column 0 and its buttons
    // column 1, held at the top by a stretch.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    if (label)
        grid->addWidget(label, row++, 0, 1, 2);
    grid->addWidget(list, row, 0);
    auto* column = new QVBoxLayout;
    for (QPushButton* button : buttons)
        column->addWidget(button);
    column->addStretch();
    grid->addLayout(column, row, 1);
    if (below)
        grid->addWidget(below, row + 1, 0, 1, 2);
}

} // namespace

frmPubOptions::frmPubOptions(MainWindowServices& main, QWidget* parent)
    : QDialog(parent), main_(main) {
    setObjectName(QStringLiteral("frmPubOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    sst_ = ControlName::Named(new QTabWidget(this), "sst");
    sst_->setGeometry(Px(Margin), Px(Margin), Px(TabSizes[0].width), Px(TabSizes[0].height));
    const char* tabs[] = {"Proxy Servers", "SMTP Accounts", "Custom Senders", "Signatures",
                          "Preferences"};
    QList<QWidget*> pages;
    for (const char* caption : tabs) {
        pages << new QWidget;
        sst_->addTab(pages.last(), QString::fromLatin1(caption));
    }
    // The builders index pages by the Tab enum, so the captions above must stay in the enum's
    // order.
    BuildProxyTab(pages[ProxyTab]);
    BuildSMTPTab(pages[SMTPTab]);
    BuildSenderTab(pages[SenderTab]);
    BuildSignTab(pages[SignTab]);
    BuildPrefsTab(pages[PrefsTab]);
    // The shared row comes after the pages: it creates lbl_[14], which ShowHoverHints needs, and
    // the sbt_ buttons ArrangeTab moves.
    BuildSharedRow();

    // The builders shown fill lsv_ 0, 2 and 3, so BuildSignTab must fill 1 before this loop; each
    // lambda captures its own i, so a list reports its own index.
    for (int i = 0; i < 4; ++i) {
        QTreeWidget* list = lsv_[i];
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, i](int column) { lsv_ColumnClick(i, column); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this, i] { lsv_DblClick(i); });
    }
    // Form_KeyDown answers with a command or an empty function, so the key handler learns both
    // whether the key is the dialog's and what to run.
    new DialogKeys(this, [this](int key, Qt::KeyboardModifiers modifiers) {
        return Form_KeyDown(key, modifiers);
    });

    // Form_Load
    Fundal::GenFuns().SetTip(this);
    Fundal::GenFuns().SetMenuCaption(this);
    // Captions are recorded after every builder has run; push buttons are left out, so the marks
    // in their own captions stay on every tab.
    for (QObject* control : Fundal::ControlName::Controls(this)) {
        if (auto* label = qobject_cast<QLabel*>(control))
            plainCaptions_[label] = label->text();
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            plainCaptions_[box] = box->text();
        else if (auto* option = qobject_cast<QRadioButton*>(control))
            plainCaptions_[option] = option->text();
    }
    ShowHoverHints(pages);
    // The index is set before the connection below, so this raises no ArrangeTab, and the explicit
    // call arranges the first tab. A later setCurrentIndex, as in ShowModal, goes through the
    // connection; one naming the current tab emits nothing.
    sst_->setCurrentIndex(ProxyTab);
    connect(sst_, &QTabWidget::currentChanged, this, &frmPubOptions::ArrangeTab);
    ArrangeTab(ProxyTab);
    ShowOptions();
}

frmPubOptions::~frmPubOptions() {
    if (shown_ == this)
        shown_ = nullptr;
}

Lumitext::UniText* frmPubOptions::ShownSignatureBox() {
    return shown_ ? shown_->utbSign_ : nullptr;
}

void frmPubOptions::showEvent(QShowEvent* event) {
    shown_ = this;
    QDialog::showEvent(event);
}

void frmPubOptions::hideEvent(QHideEvent* event) {
    if (shown_ == this)
        shown_ = nullptr;
    QDialog::hideEvent(event);
}

void frmPubOptions::ShowModal(MainWindowServices& main, int tab) {
    // The dialog lives on this stack frame and exec blocks until it closes; done has run
    // Form_Unload by the time exec returns, and the dialog is destroyed on leaving.
    frmPubOptions dialog(main, main.Window());
    dialog.sst()->setCurrentIndex(tab);
    // The stored HelpBase value is joined to the page name with nothing between them and handed to
    // ProcessLauncher::Open; with the dialog as context, the connection ends with it.
    connect(&dialog, &frmPubOptions::HelpRequested, &dialog, [](const QString& page) {
        Platform::ProcessLauncher::Open(Mailcore::UserSettings::Value(QStringLiteral("HelpBase")) +
                                        page);
    });
    dialog.exec();
}

void frmPubOptions::ShowHoverHints(const QList<QWidget*>& pages) {
    // One helper for the whole dialog, parented to lbl_[14]; findChildren searches recursively, so
    // the push buttons of every tab and of the shared row get hints, but only those existing at
    // this point.
    auto* hints = new StatusLabelHints(lbl_[14]);
    for (QPushButton* button : findChildren<QPushButton*>())
        hints->AddButton(button);
    hints->AddSurface(this);
    for (QWidget* page : pages)
        hints->AddSurface(page);
}

void frmPubOptions::BuildProxyTab(QWidget* page) {
    lsv_[2] = RecordList(
        page, 2, {QStringLiteral("Address"), QStringLiteral("Port"), QStringLiteral("User")},
        {3300, 900});
    const char* captions[] = {"&Add...   ",  "&Edit...   ", "Delete   ",
                              "C&lear     ", "&Default",    "&Copy..."};
    for (int i = 0; i < 6; ++i)
        sbtProxy_[i] = FlatButton(page, QString::fromLatin1(captions[i]), "sbtProxy", i);
    // Two lines: in one the caption is wider than the tab.
    cbx_[0] = ControlName::Named(
        new QCheckBox(QStringLiteral("Use the bold proxy server (if your computer can "
                                     "not connect to the SMTP server\ndirectly in "
                                     "your LAN)."),
                      page),
        "cbx", 0);
    // Buttons show as Add, Edit, Copy, Delete, Clear, Default, that is indexes 0, 1, 5, 2, 3, 4;
    // the index, not the place, reaches sbtProxy_Click.
    ListWithButtons(
        page, nullptr, lsv_[2],
        {sbtProxy_[0], sbtProxy_[1], sbtProxy_[5], sbtProxy_[2], sbtProxy_[3], sbtProxy_[4]},
        cbx_[0]);
    for (int i = 0; i < 6; ++i)
        connect(sbtProxy_[i], &QPushButton::clicked, this,
                [this, i] { Button_Click(OptionsKeys::Group::Proxy, i); });
}

void frmPubOptions::BuildSMTPTab(QWidget* page) {
    lbl_[0] = ControlName::Named(
        new QLabel(QStringLiteral("To send your emails, you must create a SMTP account at least."),
                   page),
        "lbl", 0);
    lsv_[3] = RecordList(
        page, 3,
        {QStringLiteral("SMTP Server"), QStringLiteral("Port"), QStringLiteral("Email Address")},
        {3000, 900});
    const char* captions[] = {"&Add ->  ", "&Edit...    ", "&Copy...",
                              "Delete   ", "C&lear     ",  "&Default"};
    for (int i = 0; i < 6; ++i)
        sbtSMTP_[i] = FlatButton(page, QString::fromLatin1(captions[i]), "sbtSMTP", i);
    ListWithButtons(page, lbl_[0], lsv_[3],
                    {sbtSMTP_[0], sbtSMTP_[1], sbtSMTP_[2], sbtSMTP_[3], sbtSMTP_[4], sbtSMTP_[5]});
    for (int i = 0; i < 6; ++i)
        connect(sbtSMTP_[i], &QPushButton::clicked, this,
                [this, i] { Button_Click(OptionsKeys::Group::SMTP, i); });

    // The menu is parented to the dialog, and its three actions go straight to their own slots
    // rather than through Button_Click.
    mena_ = ControlName::Named(new QMenu(this), "mena");
    menan_ = ControlName::Named(mena_->addAction(QStringLiteral("menan")), "menan");
    menag_ = ControlName::Named(mena_->addAction(QStringLiteral("menag")), "menag");
    menah_ = ControlName::Named(mena_->addAction(QStringLiteral("menah")), "menah");
    connect(menan_, &QAction::triggered, this, &frmPubOptions::menan_Click);
    connect(menag_, &QAction::triggered, this, &frmPubOptions::menag_Click);
    connect(menah_, &QAction::triggered, this, &frmPubOptions::menah_Click);
}

void frmPubOptions::BuildSenderTab(QWidget* page) {
    lbl_[11] =
        ControlName::Named(new QLabel(QStringLiteral("You can use the custom senders and reply "
                                                     "receivers to replace the actual one."),
                                      page),
                           "lbl", 11);
    lsv_[0] = RecordList(
        page, 0,
        {QStringLiteral("Display"), QStringLiteral("Email Address"), QStringLiteral("Remark")},
        {1950, 3000});
    const char* captions[] = {"&Add...   ", "&Edit...    ", "&Copy...",
                              "Delete   ",  "C&lear     ",  "&Default"};
    for (int i = 0; i < 6; ++i)
        sbtSender_[i] = FlatButton(page, QString::fromLatin1(captions[i]), "sbtSender", i);
    ListWithButtons(
        page, lbl_[11], lsv_[0],
        {sbtSender_[0], sbtSender_[1], sbtSender_[2], sbtSender_[3], sbtSender_[4], sbtSender_[5]});
    for (int i = 0; i < 6; ++i)
        connect(sbtSender_[i], &QPushButton::clicked, this,
                [this, i] { Button_Click(OptionsKeys::Group::Sender, i); });
}

void frmPubOptions::BuildPrefsTab(QWidget* page) {
    // Each helper stores the control in its map or array under the given index before returning
    // it; a buddy makes the label's access key move the focus to that control.
    auto label = [this, page](int index, const char* caption, QWidget* buddy) {
        lbl_[index] =
            ControlName::Named(new QLabel(QString::fromLatin1(caption), page), "lbl", index);
        if (buddy)
            lbl_[index]->setBuddy(buddy);
        return lbl_[index];
    };
    auto option = [this, page](int index, const char* caption) {
        opt_[index] =
            ControlName::Named(new QRadioButton(QString::fromLatin1(caption), page), "opt", index);
        return opt_[index];
    };
    auto* checks = new FocusChecks(this);
    // A number box selects all on focus, takes digits only, has CheckLimit(index) run through
    // FocusChecks, and is at most 900 twips, 60 pixels, wide.
    auto number = [this, page, checks](int index) {
        txt_[index] = ControlName::Named(new QLineEdit(page), "txt", index);
        TextBoxRules::SelectAllOnFocus(txt_[index]);
        TextBoxRules::DigitsOnly(txt_[index]);
        checks->Add(txt_[index], [this, index] { CheckLimit(index); });
        txt_[index]->setMaximumWidth(Px(900));
        return txt_[index];
    };
    // The combo boxes come first so labels further down can name them as buddies; only the font
    // size box gets items here, seven sizes from 8 to 36.
    for (int i : {1, 2, 3}) {
        cbb_[i] = ControlName::Named(new QComboBox(page), "cbb", i);
        cbb_[i]->setEditable(false);
    }
    cbb_[2]->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                       QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"),
                       QStringLiteral("36")});

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);

    auto* frame1 = ControlName::Named(new QGroupBox(page), "Frame1");
    auto* startup = new QHBoxLayout(frame1);
    startup->setContentsMargins(6, 2, 6, 2);
    // The options sit in their own frame, so they form one group apart from the format's.
    auto* startupLabel = label(15, "Startup Position", nullptr);
    startupLabel->setParent(frame1);
    startup->addWidget(startupLabel);
    for (auto [index, caption] :
         {std::pair{2, "Maximized"}, {3, "Last Position"}, {4, "System Tray"}}) {
        option(index, caption)->setParent(frame1);
        startup->addWidget(opt_[index]);
    }
    grid->addWidget(frame1, 0, 0, 1, 2);

    auto* fra1 = ControlName::Named(
        new QGroupBox(QStringLiteral("Default Settings for Email Content/Editor"), page), "fra", 1);
    auto* editor = new QGridLayout(fra1);
    editor->setContentsMargins(6, 2, 6, 2);
    editor->setVerticalSpacing(2);
    // fra6 is a plain widget, not a group box, so the format pair shows no frame yet has a parent
    // of its own.
    auto* fra6 = ControlName::Named(new QWidget(fra1), "fra", 6);
    auto* format = new QHBoxLayout(fra6);
    format->setContentsMargins(0, 0, 0, 0);
    for (auto [index, caption] : {std::pair{5, "Plain Text"}, {6, "Rich Text"}}) {
        option(index, caption)->setParent(fra6);
        format->addWidget(opt_[index]);
    }
    editor->addWidget(label(19, "Format", nullptr), 0, 0);
    editor->addWidget(fra6, 0, 1);
    editor->addWidget(label(18, "Encoding", cbb_[3]), 0, 2);
    editor->addWidget(cbb_[3], 0, 3);
    editor->addWidget(label(16, "Font Name", cbb_[1]), 1, 0);
    editor->addWidget(cbb_[1], 1, 1);
    editor->addWidget(label(17, "Font Size", cbb_[2]), 1, 2);
    editor->addWidget(cbb_[2], 1, 3);
    grid->addWidget(fra1, 1, 0, 1, 2);

    auto* fra2 = ControlName::Named(
        new QGroupBox(QStringLiteral("Default Settings for Repeat Sending Schedule"), page), "fra",
        2);
    auto* repeat = new QHBoxLayout(fra2);
    repeat->setContentsMargins(6, 2, 6, 2);
    // number(14) runs as an argument before label does, so txt_[14] exists as the buddy and for
    // the next line; label 21 goes with box 14, label 20 with box 15.
    repeat->addWidget(label(21, "Interval (Minutes)", number(14)));
    repeat->addWidget(txt_[14]);
    repeat->addWidget(label(20, "Times", number(15)));
    repeat->addWidget(txt_[15]);
    repeat->addStretch();
    grid->addWidget(fra2, 2, 0, 1, 2);

    auto* obo = new QHBoxLayout;
    obo->setSpacing(6);
    obo->addWidget(label(1, "Sending Interval (Seconds) for One-by-one Mode", number(0)));
    obo->addWidget(txt_[0]);
    obo->addStretch();
    grid->addLayout(obo, 3, 0, 1, 2);
    cbx_[1] = ControlName::Named(
        new QCheckBox(QStringLiteral("Empty Folder After Sent This Folder Attachment "
                                     "Successfully (ONLY for Automatic Mode)"),
                      page),
        "cbx", 1);
    grid->addWidget(cbx_[1], 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
}

void frmPubOptions::BuildSharedRow() {
    // sbt_ is a map, so the indexes need not run on: Save 0, Restore 1, Close 2, Help 3 and Test
    // 15, and sbt(index) gives null for any other.
    const std::pair<int, const char*> buttons[] = {
        {0, "Save"}, {1, "Restore"}, {2, "Close"}, {15, "Test"}, {3, "Help"}};
    for (auto [index, caption] : buttons) {
        sbt_[index] = FlatButton(this, QString::fromLatin1(caption), "sbt", index);
        // The structured binding is copied into i because a lambda cannot capture one before
        // C++20.
        connect(sbt_[index], &QPushButton::clicked, this,
                [this, i = index] { Button_Click(OptionsKeys::Group::Shared, i); });
    }
    const std::pair<int, int> widths[] = {{0, 735}, {1, 945}, {2, 810}, {15, 795}, {3, 750}};
    for (auto [index, width] : widths)
        sbt_[index]->resize(Px(width), Px(360));
    lbl_[14] = ControlName::Named(new QLabel(this), "lbl", 14);
    lbl_[14]->resize(Px(3000), Px(195));
}

void frmPubOptions::ArrangeTab(int tab) {
    if (tab >= 0 && tab < int(std::size(TabSizes))) {
        sst_->resize(Px(TabSizes[tab].width), Px(TabSizes[tab].height));
        sbt_[15]->setVisible(tab == ProxyTab || tab == SMTPTab);
    }
    // Traced for tab 0: the tab control is 570 by 245 at (6, 6), so clientWidth is 582 and top is
    // 257; Close lands at 582 - 6 - 54 = 522, then Restore at 453, Save at 398, Test at 339, Help
    // at 6.
    const int clientWidth = sst_->width() + 2 * Px(Margin);
    const int top = sst_->geometry().bottom() + 1 + Px(Margin);
    QPushButton* close = sbt_[2];
    close->move(clientWidth - Px(Margin) - close->width(), top);
    sbt_[1]->move(close->x() - Px(Margin) - sbt_[1]->width(), top);
    sbt_[0]->move(sbt_[1]->x() - Px(Margin) - sbt_[0]->width(), top);
    sbt_[15]->move(sbt_[0]->x() - Px(Margin) - sbt_[15]->width(), top);
    sbt_[3]->move(Px(Margin), top);
    // The hint takes the room between Help and the Test button's place, shown or not, and wraps
    // there: the dialog keeps one height on the record tabs.
    const int hintLeft = sbt_[3]->geometry().right() + 1 + Px(Margin);
    // For tab 0, Help ends at x 55, so the hint starts at 62 and is 339 - 6 - 62 = 271 pixels wide
    // and 24 high.
    lbl_[14]->setGeometry(hintLeft, top, sbt_[15]->x() - Px(Margin) - hintLeft, sbt_[0]->height());
    QStringList hints;
    for (const QPushButton* button : findChildren<QPushButton*>())
        hints << button->toolTip();
    HintLabel::Fit(lbl_[14], hints);
    // The height takes the taller of the button row and the label after Fit; for tab 0 with a
    // 24-pixel label that is 257 + 24 + 6 = 287.
    setFixedSize(clientWidth, top + std::max(sbt_[0]->height(), lbl_[14]->height()) + Px(Margin));
    SetAccessKeys(tab);
}

void frmPubOptions::SetAccessKeys(int tab) {
    // First every recorded caption gets its plain text back, then only the current tab's chosen
    // controls get a leading &: "Maximized" becomes "&Maximized" on the Preferences tab and
    // returns to "Maximized" on any other.
    for (auto it = plainCaptions_.cbegin(); it != plainCaptions_.cend(); ++it) {
        if (auto* label = qobject_cast<QLabel*>(it.key()))
            label->setText(it.value());
        else if (auto* button = qobject_cast<QAbstractButton*>(it.key()))
            button->setText(it.value());
    }
    auto mark = [this](QObject* control) {
        const QString caption = u'&' + plainCaptions_.value(control);
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(caption);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(caption);
    };
    switch (tab) {
    case ProxyTab:
        mark(cbx_[0]);
        break;
    case SignTab:
        mark(cbx_[4]);
        mark(opt_[0]);
        mark(opt_[1]);
        break;
    case PrefsTab:
        for (int i : {2, 3, 4, 5, 6})
            mark(opt_[i]);
        for (int i : {16, 18, 21, 20})
            mark(lbl_[i]);
        // These three carry the mark inside: a leading one would repeat F from "&Font Name", S
        // from "&System Tray" and E from "&Encoding".
        lbl_[17]->setText(QStringLiteral("F&ont Size"));
        lbl_[1]->setText(QStringLiteral("Se&nding Interval (Seconds) for One-by-one Mode"));
        cbx_[1]->setText(QStringLiteral("Empty Folder &After Sent This Folder Attachment "
                                        "Successfully (ONLY for Automatic Mode)"));
        break;
    default:
        break;
    }
}

std::function<void()> frmPubOptions::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const OptionsKeys::Target target = OptionsKeys::Lookup(sst_->currentIndex(), key, modifiers);
    // Another text box selects its own text.
    const bool ownSelectAll = target.group == OptionsKeys::Group::SelectSignText &&
                              qobject_cast<QLineEdit*>(focusWidget());
    if (target.group == OptionsKeys::Group::None || ownSelectAll)
        return {};
    // The command is returned, not run, so the caller decides when it happens; target is captured
    // by value.
    return [this, target] {
        Button_Click(target.group, target.index);
    };
}

void frmPubOptions::Button_Click(OptionsKeys::Group group, int index) {
    switch (group) {
    case OptionsKeys::Group::Shared:
        OptionsButton_Click(index);
        break;
    case OptionsKeys::Group::Proxy:
        sbtProxy_Click(index);
        break;
    case OptionsKeys::Group::SMTP:
        sbtSMTP_Click(index);
        break;
    case OptionsKeys::Group::Sender:
        sbtSender_Click(index);
        break;
    case OptionsKeys::Group::Sign:
        sbtSign_Click(index);
        break;
    case OptionsKeys::Group::SelectSignText:
        SelectAllSignText();
        break;
    case OptionsKeys::Group::None:
        break;
    }
}

void frmPubOptions::lsv_ColumnClick(int index, int column) {
    QTreeWidget* list = lsv_[index];
    // sortOrder_ starts descending and flips before use, so a list's first header click sorts
    // ascending; the order is kept per list, not per column, so clicking another column flips it
    // again.
    Qt::SortOrder& order = sortOrder_[index];
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The current item and selection are read before the rows come out, since taking items out of
    // the tree drops them from its selection; the items are kept, so the pointers stay valid.
    QTreeWidgetItem* current = list->currentItem();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    QList<QTreeWidgetItem*> rows;
    while (list->topLevelItemCount() > 0)
        rows << list->takeTopLevelItem(0);
    // A stable, case-insensitive comparison on the clicked column: from b, A, a, ascending gives
    // A, a, b, with A and a left in their earlier order.
    std::stable_sort(rows.begin(), rows.end(), [column, order](auto* a, auto* b) {
        const int c = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    list->addTopLevelItems(rows);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, order);
    // NoUpdate sets the current item without touching the selection, which is then restored row by
    // row.
    if (current)
        list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
}

void frmPubOptions::lsv_DblClick(int index) {
    // The Edit button of the list's tab; the signature list has none.
    constexpr OptionsKeys::Group edits[] = {OptionsKeys::Group::Sender, OptionsKeys::Group::None,
                                            OptionsKeys::Group::Proxy, OptionsKeys::Group::SMTP};
    // Index 1 is Edit on each record tab, so a double-click on the proxy list acts as
    // sbtProxy_Click(1).
    if (index >= 0 && index < 4)
        Button_Click(edits[index], 1);
}

void frmPubOptions::done(int result) {
    // accept, reject and Escape all end in done, so the main window's lists are reloaded on every
    // close, before the base class hides the dialog.
    Form_Unload();
    QDialog::done(result);
}

void frmPubOptions::Form_Unload() {
    pblnClose = true;
    main_.ReloadOptionLists();
    pblnClose = false;
}

} // namespace Tavrel
