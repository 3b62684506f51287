/*
 * Builds the main window's message controls inside fra(2) of the client widget, names each one for
 * the language files, and places it at a rectangle measured in twips. The constructor creates
 * every control at a designed place, sets the font and each caption, and checks the first option
 * of each group. FitCaptions then widens the captioned controls to what their text needs, and
 * Apply moves everything to those fitted places. Apply can be called again with other geometries,
 * and RaiseBody restores the stacking of the body controls.
 */
#include "app/shell/MainControls.h"

#include "app/editor/ColourPalette.h"
#include "app/shell/CaptionRow.h"
#include "app/shell/MainLayout.h"

#include "foundation/ControlName.h"
#include "unitext/UniText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

#include <algorithm>
#include <limits>

namespace Tavrel {

namespace {

// Creates a W as a child of parent and returns what ControlName::Named gives back for it; index -1
// is used for controls that have no index.
template <typename W> W* Make(QWidget* parent, const char* name, int index = -1) {
    return Fundal::ControlName::Named(new W(parent), name, index);
}

// "Date && Time" -> "Date & Time", "Sub&ject" -> "Subject".
QString WithoutAccessKeys(const QString& caption) {
    QString text;
    // An ampersand skips itself and keeps the next character, so a doubled one leaves a single
    // ampersand; a trailing ampersand has nothing after it and stays.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

void Place(QWidget* widget, const TwipRect& r) {
    // A null widget is skipped, and ToPixels turns the twip rectangle into the pixel geometry.
    if (widget)
        widget->setGeometry(ToPixels(r));
}

// A caption wider than its designed place grows to the left, so it still ends where designed.
void PlaceLabel(QLabel* label, const TwipRect& r) {
    Place(label, r);
    // Example: if the designed place is 40 pixels wide and the text needs 52, room is 12 and only
    // the left edge moves 12 pixels left.
    const int room = label->sizeHint().width() - label->width();
    if (room > 0)
        label->setGeometry(label->geometry().adjusted(-room, 0, 0, 0));
}

Lumitext::UniText* TextBox(QWidget* parent, const char* name, const char* accessibleName) {
    auto* box = Make<Lumitext::UniText>(parent, name);
    // The stored property set is looked up under the same name the control is given.
    box->ReadProperties(Lumitext::UniText::StoredSet(QLatin1String(name)));
    box->setAccessibleName(QLatin1String(accessibleName));
    return box;
}

QLabel* Label(QWidget* parent, int index, const char* caption, const TwipRect& r,
              QWidget* buddy = nullptr) {
    QLabel* label = Make<QLabel>(parent, "lbl", index);
    QString text = QString::fromUtf8(caption);
    // A label's access key moves the focus to its control; a label without one shows its
    // ampersands as written.
    if (buddy)
        label->setBuddy(buddy);
    else
        text = WithoutAccessKeys(text);
    label->setText(text);
    // Right alignment keeps the text against the place's right edge, which PlaceLabel never moves.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceLabel(label, r);
    return label;
}

QRadioButton* Option(QWidget* parent, int index, const char* caption, const TwipRect& r) {
    QRadioButton* option = Make<QRadioButton>(parent, "opt", index);
    option->setText(QString::fromUtf8(caption));
    Place(option, r);
    return option;
}

QFrame* Group(QWidget* parent, int index, const TwipRect& r) {
    QFrame* frame = Make<QFrame>(parent, "fra", index);
    // The group draws nothing; it only gives its options a common parent, and Qt makes radio
    // buttons with one parent exclusive.
    frame->setFrameShape(QFrame::NoFrame);
    Place(frame, r);
    return frame;
}

QPushButton* Button(QWidget* parent, const char* name, int index, const QString& text,
                    const TwipRect& r) {
    QPushButton* button = Make<QPushButton>(parent, name, index);
    button->setText(text);
    button->setFlat(true);
    // Clicking such a button does not take the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    Place(button, r);
    return button;
}

// The width a control's caption takes with the system's font, in twips.
double Needed(const QWidget* control) {
    // sizeHint is in pixels, so multiplying by TwipsPerPixel gives the twips that the designed
    // widths use.
    return control->sizeHint().width() * TwipsPerPixel;
}

// An option group's buttons in one row, each as wide as its caption; the group as wide as they
// are, at least as designed.
void FitGroup(TwipRect& group, const QList<QRadioButton*>& options,
              const QList<TwipRect>& designed) {
    QList<double> needed;
    for (const QRadioButton* option : options)
        needed << Needed(option);
    // The resulting places are indexed like the options, one place for each option.
    const QList<TwipRect> row = CaptionRow::Fit(designed, needed);
    for (qsizetype i = 0; i < options.size(); ++i)
        Place(options[i], row[i]);
    // The group only widens: short captions leave the designed width unchanged.
    group.Width = std::max(group.Width, row.last().Right());
}

// Formatting bar buttons left to right, with their short faces.
constexpr std::pair<int, const char*> BarButtons[] = {
    {6, "B"},       {7, "I"},       {8, "U"},       {9, "A"},       {10, "Bg"},
    {14, "1."},     {15, "\u2022"}, {16, "\u21e4"}, {17, "\u21e5"}, {18, "\u2261"},
    {19, "\u2263"}, {20, "\u2261"}, {22, "\u260d"}, {23, "\u2300"}, {24, "\u25a3"}};
// The constructor and Apply read bar[2 + i] for each entry, so the table must match the number of
// buttons BarPlaces lays out after its two combo boxes.
static_assert(std::size(BarButtons) == MainLayout::BarButtons);

} // namespace

MainControls::MainControls(QWidget* client) {
    const MainGeometry g = MainGeometry::Designed();
    // The design measures its captions in an 8-point face at 96 dots per inch.
    QFont face = client->font();
    // 8 points at 96 dots per inch is 8 × 96 / 72 ≈ 10.7 pixels, which rounds to 11.
    face.setPixelSize(11);
    client->setFont(face);
    // The indicator size and its gap to the caption are fixed, so Needed measures each option the
    // same way whatever the style's defaults are.
    client->setStyleSheet(QStringLiteral(
        "QRadioButton { spacing: 2px; } QRadioButton::indicator { width: 11px; height: 11px; }"));
    fra2 = Group(client, 2, g.fra2);
    // StyledPanel replaces the NoFrame that Group set, and the frame is kept both as fra2 and as
    // fra[2].
    fra2->setFrameShape(QFrame::StyledPanel);
    fra[2] = fra2;
    QWidget* f = fra2;

    cbb[6] = Make<QComboBox>(f, "cbb", 6);
    // The combo box is created first so that the label has a buddy to point at; the same order
    // holds for every label given a buddy.
    lbl[32] = Label(f, 32, "&Account", g.lbl32, cbb[6]);
    sbtMain[0] = Button(f, "sbtMain", 0, QStringLiteral("\u2026"), g.sbtMain[0]);
    lbl[90] = Label(f, 90, "Sender", g.lbl90);
    opt[0] = Option(f, 0, "Act&ual", g.opt0);
    opt[1] = Option(f, 1, "Cu&stom", g.opt1);
    cbb[0] = Make<QComboBox>(f, "cbb", 0);
    sbtMain[1] = Button(f, "sbtMain", 1, QStringLiteral("\u2026"), g.sbtMain[1]);
    lbl[98] = Label(f, 98, "Reply Receiver", g.lbl98);
    fra[0] = Group(f, 0, g.fra0);
    // These two rectangles are relative to fra[0] and must match the designed list FitCaptions
    // passes to FitGroup for the same options.
    opt[2] = Option(fra[0], 2, "Actua&l", {0, 0, 750, 195});
    opt[3] = Option(fra[0], 3, "Custom", {840, 0, 840, 195});
    cbb[1] = Make<QComboBox>(f, "cbb", 1);
    sbtMain[2] = Button(f, "sbtMain", 2, QStringLiteral("\u2026"), g.sbtMain[2]);
    for (int i : {0, 1}) {
        cbb[i]->setEditable(true);
        cbb[i]->setEnabled(false);
        cbb[i]->setAccessibleName(i == 0 ? QStringLiteral("Sender")
                                         : QStringLiteral("Reply Receiver"));
        // A text set while the user is not typing shows from its start, the name first.
        QLineEdit* line = cbb[i]->lineEdit();
        // The connection has line as its context, so it ends when the line edit is destroyed.
        QObject::connect(cbb[i], &QComboBox::editTextChanged, line, [line] {
            if (!line->hasFocus())
                line->setCursorPosition(0);
        });
    }

    sbt[1] = Button(f, "sbt", 1, QStringLiteral("\u2630"), {195, 585, 300, 300});
    sbt[0] = Button(f, "sbt", 0, QStringLiteral("\u263a"), {585, 585, 300, 300});
    sbt[12] = Button(f, "sbt", 12, QStringLiteral("\u2193"), {195, 990, 300, 300});
    sbt[13] = Button(f, "sbt", 13, QStringLiteral("\u2715"), {585, 990, 300, 300});
    // The three arrays run in step: for To, CC and BCC they give the caption, the label place and
    // the label index.
    const char* recipientCaptions[] = {"T&o", "&CC", "&BCC"};
    const TwipRect recipientLabels[] = {
        {975, 645, 210, 195}, {975, 1050, 210, 195}, {870, 1440, 315, 195}};
    const int recipientLabelIndex[] = {97, 95, 94};
    for (int i = 0; i < 3; ++i) {
        txt[i] = Make<QLineEdit>(f, "txt", i);
        // A box holds a list of any length, not Qt's default 32,767 characters.
        txt[i]->setMaxLength(std::numeric_limits<int>::max());
        lbl[recipientLabelIndex[i]] =
            Label(f, recipientLabelIndex[i], recipientCaptions[i], recipientLabels[i], txt[i]);
    }
    utbSubject = TextBox(f, "utbSubject", "Subject");
    lbl[92] = Label(f, 92, "Sub&ject", {540, 1830, 645, 195}, utbSubject);

    lsv0 = Make<QListWidget>(f, "lsv", 0);
    // A left-to-right flow keeps the attachment icons in one row, which suits the box's
    // single-line height.
    lsv0->setFlow(QListView::LeftToRight);
    lsv0->setAccessibleName(QStringLiteral("Attachments"));
    lsv0->setIconSize(QSize(16, 16));
    lbl[96] = Label(f, 96, "Attachments", g.lbl96, lsv0);
    sbt[2] = Button(f, "sbt", 2, QStringLiteral("+"), g.sbt2);
    sbt[21] = Button(f, "sbt", 21, QStringLiteral("\u25a1"), g.sbt21);
    sbt[5] = Button(f, "sbt", 5, QStringLiteral("\u2197"), g.sbt5);
    sbt[3] = Button(f, "sbt", 3, QStringLiteral("\u2212"), g.sbt3);
    sbt[4] = Button(f, "sbt", 4, QStringLiteral("\u2715"), g.sbt4);

    fra[5] = Group(f, 5, {1290, 2595, 1680, 195});
    // The window's free letters do not reach every option: the date options are reached
    // through their label and the arrow keys, as the reply receiver's Custom is from Actual.
    opt[4] = Option(fra[5], 4, "Actual", {0, 0, 750, 195});
    opt[5] = Option(fra[5], 5, "Custom", {840, 0, 840, 195});
    // "&&" shows a single ampersand, and "&D" moves the focus to Actual.
    lbl[93] = Label(f, 93, "&Date && Time", {135, 2595, 1050, 195}, opt[4]);
    auto* date = Make<QDateEdit>(f, "dtp", 0);
    auto* time = Make<QTimeEdit>(f, "dtp", 1);
    date->setCalendarPopup(true);
    date->setAccessibleName(QStringLiteral("Custom date"));
    time->setAccessibleName(QStringLiteral("Custom time"));
    // Actual is chosen at first: the pickers wait, disabled, at the present moment.
    const QDateTime now = QDateTime::currentDateTime();
    date->setDate(now.date());
    time->setTime(now.time());
    date->setEnabled(false);
    time->setEnabled(false);
    // Both pickers are kept as plain widgets so that Apply can place them by index.
    dtp = {date, time};
    Place(date, {3060, 2535, 1500, 300});
    Place(time, {4650, 2535, 1500, 300});
    lbl[89] = Label(f, 89, "Email Type", {6240, 2595, 915, 195});
    fra[6] = Group(f, 6, {7245, 2595, 2070, 195});
    // Plain Text (index 9) sits left of Rich Text (index 8) and is the option checked at first.
    opt[9] = Option(fra[6], 9, "&Plain Text", {0, 0, 1005, 195});
    opt[8] = Option(fra[6], 8, "&Rich Text", {1095, 0, 975, 195});
    cbb[2] = Make<QComboBox>(f, "cbb", 2);
    lbl[88] = Label(f, 88, "E&ncoding", {9405, 2595, 750, 195}, cbb[2]);

    sst = Make<QTabWidget>(f, "sst");
    sst->setAccessibleName(QStringLiteral("Message body"));
    const char* tabs[] = {"Design", "Source", "Preview"};
    for (const char* tab : tabs)
        sst->addTab(new QWidget, QString::fromLatin1(tab));
    dhe = Make<QFrame>(sst->widget(0), "dhe");
    dhe->setAccessibleName(QStringLiteral("Message body"));
    dheTmp = Make<QFrame>(sst->widget(0), "dheTmp");
    dheTmp->setGeometry(ToPixels({0, 0, 135, 105}));
    // Apply never places dheTmp, so it keeps this small hidden place.
    dheTmp->hide();
    utbSource = TextBox(sst->widget(1), "utbSource", "HTML source");
    web = Make<QFrame>(sst->widget(2), "web");
    web->setAccessibleName(QStringLiteral("Preview"));
    // The tabbed rich body starts hidden; utbContent, created next in the same frame and not
    // hidden, is the body shown at first.
    sst->hide();

    utbContent = TextBox(f, "utbContent", "Message body");

    fra[3] = Group(f, 3, g.fra3);
    // Expanded, the bar lies over the header rows: it hides them instead of showing them through.
    fra[3]->setAutoFillBackground(true);
    cbb[4] = Make<QComboBox>(fra[3], "cbb", 4);
    cbb[4]->setAccessibleName(QStringLiteral("Font"));
    // On one line until the layout fits the bar to the frame.
    const std::vector<TwipRect> bar = MainLayout::BarPlaces(std::numeric_limits<double>::max());
    // bar[0] is the font box, bar[1] the size box, and bar[2 + i] the i-th entry of BarButtons.
    Place(cbb[4], bar[0]);
    cbb[5] = Make<QComboBox>(fra[3], "cbb", 5);
    cbb[5]->setAccessibleName(QStringLiteral("Font size"));
    Place(cbb[5], bar[1]);
    for (size_t i = 0; i < std::size(BarButtons); ++i) {
        const auto& [index, face] = BarButtons[i];
        // Each table entry gives the sbt index and the button's face.
        sbt[index] = Button(fra[3], "sbt", index, QString::fromUtf8(face), bar[2 + i]);
    }
    fra[3]->hide();

    fra[4] = Make<QFrame>(f, "fra", 4);
    fra[4]->setFrameShape(QFrame::Box);
    double names = 0;
    // lbl 0–15 are the colour boxes and lbl 16–31 the names beside them, one row every 225 twips
    // starting at 150; ColourPalette::Swatches must hold at least 16 entries.
    for (int i = 0; i < 16; ++i) {
        lbl[i] = Label(fra[4], i, "", {60, 150.0 + 225 * i, 420, 210});
        lbl[i]->setFrameShape(QFrame::Box);
        lbl[i]->setStyleSheet(QStringLiteral("background-color: %1")
                                  .arg(QLatin1String(ColourPalette::Swatches[i].Colour)));
        lbl[16 + i] = Label(fra[4], 16 + i, ColourPalette::Swatches[i].Name,
                            {585, 150.0 + 225 * i, 645, 210});
        lbl[16 + i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // names ends up as the widest name in twips, which sets the palette's width.
        names = std::max(names, Needed(lbl[16 + i]));
    }
    // A name starts beside its swatch; the palette is as wide as its longest name needs.
    const double paletteWidth = std::max(1260.0, 585 + names + 30);
    Place(fra[4], {7560, 3780, paletteWidth, 4125});
    for (int i = 0; i < 16; ++i)
        Place(lbl[16 + i], {585, 150.0 + 225 * i, paletteWidth - 600, 210});
    sbt[11] =
        Button(fra[4], "sbt", 11, QStringLiteral("More..."), {60, 3750, paletteWidth - 120, 300});
    fra[4]->hide();

    lstFilter = Make<QListWidget>(f, "lstFilter");
    Place(lstFilter, {13380, 2835, 660, 225});
    lstFilter->hide();
    lblLenComputer = Make<QLabel>(f, "lblLenComputer");
    Place(lblLenComputer, {12600, 2415, 1110, 195});
    lblLenComputer->hide();

    // These two are children of the client widget, not of fra(2), and Apply never moves them.
    pib0 = Make<QLabel>(client, "pib", 0);
    Place(pib0, {14745, 90, 240, 240});
    pib0->hide();
    cbb[3] = Make<QComboBox>(client, "cbb", 3);
    Place(cbb[3], {17700, 270, 1200, 315});
    cbb[3]->hide();

    // Options are checked only after all of them exist, and exclusivity leaves the others of each
    // group unchecked.
    opt[0]->setChecked(true);
    opt[2]->setChecked(true);
    opt[4]->setChecked(true);
    opt[9]->setChecked(true);
    // Fitting runs only after the font and captions are set, because Needed measures the sizeHint
    // they produce.
    fitted = FitCaptions(g);
    Apply(fitted);
}

MainGeometry MainControls::FitCaptions(MainGeometry g) const {
    const std::pair<QWidget*, TwipRect*> header[] = {
        {lbl[90], &g.lbl90}, {opt[0], &g.opt0}, {opt[1], &g.opt1}, {lbl[98], &g.lbl98}};
    // Only Width grows here; Left stays, so these captions extend to the right.
    for (auto [control, r] : header)
        r->Width = std::max(r->Width, Needed(control));
    // These designed lists are the ones the constructor placed opt[2] and opt[3] at.
    FitGroup(g.fra0, {opt[2], opt[3]}, {{0, 0, 750, 195}, {840, 0, 840, 195}});
    // The labels before the boxes end where designed; the layout moves the boxes right when
    // one would start left of the body.
    for (auto [control, r] : {std::pair{lbl[97], &g.lbl97}, std::pair{lbl[95], &g.lbl95},
                              std::pair{lbl[94], &g.lbl94}, std::pair{lbl[92], &g.lbl92},
                              std::pair{lbl[96], &g.lbl96}, std::pair{lbl[32], &g.lbl32}}) {
        const double right = r->Right();
        r->Width = std::max(r->Width, Needed(control));
        // Example: lbl32 at Left 495 with Width 690 ends at 1185; if it needs 800, Left becomes
        // 385.
        r->Left = right - r->Width;
    }

    // The date row keeps its designed places unless a caption needs more room.
    TwipRect dateGroup = g.fra5;
    TwipRect typeGroup = g.fra6;
    // The designed row is captured before FitGroup widens the copies of both groups.
    const QList<TwipRect> designed{g.lbl93, dateGroup, g.dtp0,  g.dtp1,
                                   g.lbl89, typeGroup, g.lbl88, g.cbb2};
    FitGroup(dateGroup, {opt[4], opt[5]}, {{0, 0, 750, 195}, {840, 0, 840, 195}});
    FitGroup(typeGroup, {opt[9], opt[8]}, {{0, 0, 1005, 195}, {1095, 0, 975, 195}});
    const QList<TwipRect> row =
        CaptionRow::Fit(designed, {Needed(lbl[93]), dateGroup.Width, 0, 0, Needed(lbl[89]),
                                   typeGroup.Width, Needed(lbl[88]), 0});
    // The places are written back in the same order as the designed list.
    for (auto [r, placed] :
         std::initializer_list<std::pair<TwipRect*, TwipRect>>{{&g.lbl93, row[0]},
                                                               {&g.fra5, row[1]},
                                                               {&g.dtp0, row[2]},
                                                               {&g.dtp1, row[3]},
                                                               {&g.lbl89, row[4]},
                                                               {&g.fra6, row[5]},
                                                               {&g.lbl88, row[6]},
                                                               {&g.cbb2, row[7]}})
        *r = placed;
    return g;
}

void MainControls::Apply(const MainGeometry& g) const {
    Place(fra2, g.fra2);
    // Captioned labels go through PlaceLabel, so a caption wider than its place still ends at the
    // place's right edge.
    PlaceLabel(lbl[32], g.lbl32);
    Place(cbb[6], g.cbb6);
    PlaceLabel(lbl[90], g.lbl90);
    Place(opt[0], g.opt0);
    Place(opt[1], g.opt1);
    Place(cbb[0], g.cbb0);
    PlaceLabel(lbl[98], g.lbl98);
    Place(fra[0], g.fra0);
    Place(cbb[1], g.cbb1);
    for (int i = 0; i < 3; ++i) {
        Place(sbtMain[i], g.sbtMain[i]);
        Place(txt[i], g.txt[i]);
    }
    Place(sbt[1], g.sbt1);
    Place(sbt[0], g.sbt0);
    Place(sbt[12], g.sbt12);
    Place(sbt[13], g.sbt13);
    PlaceLabel(lbl[97], g.lbl97);
    PlaceLabel(lbl[95], g.lbl95);
    PlaceLabel(lbl[94], g.lbl94);
    PlaceLabel(lbl[92], g.lbl92);
    PlaceLabel(lbl[96], g.lbl96);
    Place(utbSubject, g.utbSubject);
    PlaceLabel(lbl[93], g.lbl93);
    Place(fra[5], g.fra5);
    Place(dtp[0], g.dtp0);
    Place(dtp[1], g.dtp1);
    PlaceLabel(lbl[89], g.lbl89);
    Place(fra[6], g.fra6);
    PlaceLabel(lbl[88], g.lbl88);
    Place(cbb[2], g.cbb2);
    Place(lsv0, g.lsv0);
    Place(sbt[2], g.sbt2);
    Place(sbt[21], g.sbt21);
    Place(sbt[5], g.sbt5);
    Place(sbt[3], g.sbt3);
    Place(sbt[4], g.sbt4);
    Place(fra[3], g.fra3);
    // The bar is wrapped again to fra(3)'s own width, so controls past its edge move to lower
    // lines.
    const std::vector<TwipRect> bar = MainLayout::BarPlaces(g.fra3.Width);
    Place(cbb[4], bar[0]);
    Place(cbb[5], bar[1]);
    for (size_t i = 0; i < std::size(BarButtons); ++i)
        Place(sbt[BarButtons[i].first], bar[2 + i]);
    Place(sst, g.sst);
    Place(utbContent, g.utbContent);
    // The views sit below the tab headers, which the page already leaves out.
    constexpr double TabHeaderRoom = 400;
    // The cast gives the list a single element type, QWidget*.
    for (QWidget* view : {dhe, static_cast<QWidget*>(utbSource), web}) {
        const TwipRect& r = view == dhe ? g.dhe : view == web ? g.web : g.utbSource;
        // The geometry measures each view's Top from the tab widget's top; with the designed
        // dhe.Top of 490, the view lands at 90 on its page.
        Place(view, {r.Left, r.Top - TabHeaderRoom, r.Width, r.Height});
    }
}

void MainControls::RaiseBody() const {
    // Each raise puts a widget in front of its siblings, so the later calls end up frontmost.
    sst->raise();
    fra[3]->raise();
    utbContent->raise();
}

} // namespace Tavrel
