// The main window's rich body: its views, the body switch, the formatting bar, the colour
// palette and the Format menu.
#include "app/shell/frmPubMain.h"

#include "app/Version.h"
#include "app/editor/BackgroundSound.h"
#include "app/editor/ColourPalette.h"
#include "app/editor/DefaultFont.h"
#include "app/editor/DefaultSignature.h"
#include "app/editor/FormatButtons.h"
#include "app/editor/HtmlCommand.h"
#include "app/editor/InputHold.h"
#include "app/editor/PlainTextHtml.h"
#include "app/editor/PreviewView.h"
#include "app/editor/RichBodyChanges.h"
#include "app/editor/RichBodyViews.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/shell/BodyViewKeys.h"
#include "app/shell/StatusPanel.h"
#include "foundation/APIFuns.h"
#include "foundation/GenFuns.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "smtp/PictureSource.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace Tavrel {

namespace {

// The menu commands that only apply to an HTML body.
constexpr const char* RichMenuItems[] = {"menei", "meneo", "menes", "meneh", "menip", "menil",
                                         "menih", "menof", "menoi", "menod", "menob"};

constexpr auto PictureFilter = "Image Files (*.bmp; *.gif; *.jpg; *.wmf; *.xbm; *.art)";
constexpr auto PicturePatterns = "*.bmp; *.gif; *.jpg; *.wmf; *.xbm; *.art";
constexpr auto SoundFilter =
    "Audio Files (*.wav; *.mp3; *.snd; *.au; *.aif; *.aifc; *.aiff; *.wma)";
constexpr auto SoundPatterns = "*.wav; *.mp3; *.snd; *.au; *.aif; *.aifc; *.aiff; *.wma";

// One chosen existing file, or "" when cancelled.
QString ChooseFile(QWidget* owner, const char* title, const char* filter, const char* patterns) {
    const QString pairs = QLatin1String(filter) + QChar(0) + QLatin1String(patterns) + QChar(0);
    return Fundal::APIFuns().GetFilesOpenName(owner->winId(), QLatin1String(title), pairs).value(0);
}

} // namespace

namespace {

const QString ViewShowingText =
    QStringLiteral("The view is being shown: what you type goes in once it shows.");

} // namespace

void frmPubMain::ConnectRichBody() {
    MainControls& c = *controls_;
    richChanges_ = std::make_unique<RichBodyChanges>(*editor_, [this] { SetChanged(true); });
    views_ = std::make_unique<RichBodyViews>(RichBodyViews::Window{
        *editor_, *c.utbSource, [this](const QString& file) { ShowPreview(file); },
        [this](bool design) {
            controls_->fra[3]->setVisible(design);
            EnableRichMenus(design);
        },
        [this] { HidePanels(); },
        []() -> QString { // a builder returned as is would point at a dead literal
            return Mailcore::DataFolders::Paths().DataPath + QStringLiteral("/temp.htm");
        },
        [this](bool waiting) { HoldViews(waiting); },
        [this](int tab) { controls_->sst->setCurrentIndex(tab); },
        [this] {
            TellNoAnswer(QStringLiteral("the message body is kept as it was."));
        }});
    viewsHold_ = new InputHold(c.sst, this);
    viewShowing_ = new QTimer(this);
    viewShowing_->setSingleShot(true);
    viewShowing_->setInterval(300);
    connect(viewShowing_, &QTimer::timeout, this,
            [this] { StatusPanel(Panel(1)).Show(ViewShowingText); });
    new BodyViewKeys(*this, *c.sst, *viewsHold_);
    std::array<QLabel*, 32> swatches{};
    std::copy_n(c.lbl.begin(), 32, swatches.begin());
    palette_ = std::make_unique<ColourPalette>(c.fra[4], swatches);
    connect(palette_.get(), &ColourPalette::Picked, this, &frmPubMain::lbl_Click);
    connect(c.opt[8], &QRadioButton::toggled, this, [this](bool on) {
        if (!on || keepRichOption_)
            return;
        // Back to rich before the switch to plain had the text: the rich body simply stays.
        if (plainSwitch_ && commands_->Holds(*plainSwitch_) && mblnReady) {
            commands_->Cancel(*std::exchange(plainSwitch_, std::nullopt));
            menus_->Item(QStringLiteral("menor"))->setChecked(true);
            editor_->Focus();
            return;
        }
        if (!SwitchLater(controls_->opt[8], controls_->opt[9]))
            SwitchToRich();
    });
    connect(c.opt[9], &QRadioButton::toggled, this, [this](bool on) {
        if (on && !keepRichOption_ && !SwitchLater(controls_->opt[9], controls_->opt[8]))
            SwitchToPlain();
    });
    connect(c.sst, &QTabWidget::currentChanged, this, [this](int tab) {
        const int previous = shownTab_;
        shownTab_ = tab;
        sst_Click(previous);
    });
    for (int index : {4, 5})
        connect(c.cbb[index], &QComboBox::activated, this,
                [this, index] { FontList_Click(index); });
    connect(c.cbb[2], &QComboBox::currentTextChanged, this, &frmPubMain::EncodingBox_Click);
    // The encoding items come with the character-set list; each is numbered by its place
    // after the hidden item 0.
    QMenu* encoding = menus_->Menu(QStringLiteral("menoe"));
    connect(encoding, &QMenu::triggered, this,
            [this, encoding](QAction* item) { menoesa_Click(encoding->actions().indexOf(item)); });
    connect(editor_, &HtmlEditor::Clicked, this, &frmPubMain::dhe_onclick);
    connect(editor_, &HtmlEditor::KeyPressed, this, &frmPubMain::dhe_onkeypress);
    connect(editor_, &HtmlEditor::MouseMoved, this, &frmPubMain::dhe_onmousemove);
    connect(editor_, &HtmlEditor::PasteUnread, this, &frmPubMain::TellPasteUnread);
    connect(editor_, &HtmlEditor::CopyFailed, this, &frmPubMain::TellCopyFailed);
    connect(editor_, &HtmlEditor::DropRefused, this, &frmPubMain::TellDropRefused);
    connect(editor_, &HtmlEditor::Renewed, this, &frmPubMain::TellEditorRenewed);
    connect(editor_, &HtmlEditor::RenewedEmpty, this, &frmPubMain::TellEditorRenewedEmpty);
}

void frmPubMain::EnableRichMenus(bool Enabled) {
    for (const char* key : RichMenuItems)
        menus_->Item(QLatin1String(key))->setEnabled(Enabled);
}

void frmPubMain::ApplyDefaultFont() {
    // A body not made yet takes the font when the switch to rich makes it.
    if (Mailcore::ErrorPolicy::Debug() || !editor_->Made())
        return;
    richChanges_->AsProgram([this] {
        DefaultFont::Apply(*editor_, controls_->cbb[4]->currentText(),
                           controls_->cbb[5]->currentText(), views_->SourceText().size());
    });
}

void frmPubMain::FontList_Click(int Index) {
    HidePanels();
    const QString text = controls_->cbb[Index]->currentText();
    if (Index == 4)
        editor_->ExecCommand(HtmlCommand::FontName, HtmlCommand::DefaultBehaviour, text);
    else
        editor_->ExecCommand(HtmlCommand::FontSize, HtmlCommand::DontPrompt,
                             DefaultFont::HtmlSize(text));
}

void frmPubMain::EncodingBox_Click() {
    const QString caption = controls_->cbb[2]->currentText();
    for (QAction* item : menus_->Menu(QStringLiteral("menoe"))->actions())
        item->setChecked(item->text() == caption);
}

// A view that takes long to show says so; the keys typed meanwhile wait for it.
void frmPubMain::HoldViews(bool waiting) {
    viewsHold_->Hold(waiting);
    if (waiting)
        return viewShowing_->start();
    viewShowing_->stop();
    if (Panel(1)->text().trimmed() == ViewShowingText)
        StatusPanel(Panel(1)).Ready();
}

// Plain to rich: the plain text goes into a fresh document as text, in the default font.
void frmPubMain::SwitchToRich() {
    MainControls& c = *controls_;
    ++messageNumber_;
    c.sst->show();
    c.sst->setCurrentIndex(RichBodyViews::Design);
    if (c.sst->currentIndex() == RichBodyViews::Design)
        c.fra[3]->show();
    c.utbContent->hide();
    EnableRichMenus(true);
    menus_->Item(QStringLiteral("menor"))->setChecked(true);
    QString text = c.utbContent->Text();
    // The default signature alone: typing starts on a line of its own above it.
    if (!text.isEmpty() && text == std::exchange(signatureShown_, QString()))
        text = DefaultSignature::BelowTyping(text);
    // A fresh document: nothing of an earlier rich body (tables, lists, background) stays, and
    // an empty body gets nothing the user did not type.
    richChanges_->AsProgram([&] {
        views_->Load(QString());
        if (!text.isEmpty())
            editor_->InsertHtml(PlainTextHtml::FromText(text));
    });
    ApplyDefaultFont();
    // Typing starts above the text taken over, as in the plain body.
    editor_->CaretToStart();
    Layout();
    editor_->Focus();
}

// Rich to plain, after the user agreed to lose the formatting. The plain body gets the text
// of the view being edited: the source text after Source edits, so they count.
void frmPubMain::SwitchToPlain() {
    MainControls& c = *controls_;
    // Plain is ticked from here on, before the plain box has the text: a send under way no
    // longer takes its body from the window, even while the question is open.
    ++messageNumber_;
    if (mblnReady) {
        const auto answer = Platform::MessageBoxSeam::Show(
            Platform::MessageBoxSeam::Style::YesNo, QLatin1String(AppTitle),
            Mailcore::Tips::GetTip(QStringLiteral("RICH_TO_PLAIN")));
        if (answer != Platform::MessageBoxSeam::Answer::Yes) {
            QScopedValueRollback keep(keepRichOption_, true);
            c.opt[8]->setChecked(true);
            menus_->Item(QStringLiteral("menor"))->setChecked(true);
            editor_->Focus();
            return;
        }
    }
    // The program's own switch fills the plain body itself.
    if (!mblnReady)
        return FinishSwitchToPlain(QString());
    // The plain body shows once the editor has given the text; the window's other commands
    // wait until then.
    const quint64 read = ReadRichBody(
        [this](const std::optional<RichBodyViews::Body>& body) {
            plainSwitch_.reset();
            FinishSwitchToPlain(body ? body->Text : std::nullopt);
        },
        CommandQueue::Kind::Edit);
    if (commands_->Holds(read))
        plainSwitch_ = read;
}

// Only the user's choice: the program's own (a template's load, New) is part of a command.
bool frmPubMain::SwitchLater(QRadioButton* chosen, QRadioButton* other) {
    if (!mblnReady || commands_->Idle() || commands_->InTurnNow())
        return false;
    {
        QScopedValueRollback keep(keepRichOption_, true);
        other->setChecked(true);
    }
    menus_->Item(QStringLiteral("menop"))->setChecked(controls_->opt[9]->isChecked());
    menus_->Item(QStringLiteral("menor"))->setChecked(controls_->opt[8]->isChecked());
    InTurn(CommandQueue::Kind::Edit, [chosen] { chosen->setChecked(true); });
    return true;
}

void frmPubMain::FinishSwitchToPlain(const std::optional<QString>& text) {
    MainControls& c = *controls_;
    if (!text) {
        // The rich body stays, as when the user said No.
        QScopedValueRollback keep(keepRichOption_, true);
        c.opt[8]->setChecked(true);
        menus_->Item(QStringLiteral("menor"))->setChecked(true);
        TellNoAnswer(QStringLiteral("the message body is kept as it was."));
        return;
    }
    c.sst->hide();
    c.fra[3]->hide();
    c.utbContent->show();
    EnableRichMenus(false);
    menus_->Item(QStringLiteral("menop"))->setChecked(true);
    c.utbContent->Text(QString());
    c.utbContent->Text(*text);
    Layout();
    c.utbContent->setFocus();
}

void frmPubMain::sst_Click(int PreviousTab) {
    richChanges_->AsProgram([&] { views_->Switch(controls_->sst->currentIndex(), PreviousTab); });
}

void frmPubMain::ShowPreview(const QString& file) {
    // A window under test with a stand-in editor shows no page.
    if (!qobject_cast<WebHtmlEditor*>(&editor_->Real()))
        return;
    if (!preview_)
        preview_ = PreviewView::InHost(controls_->web);
    PreviewView::Show(preview_, file);
}

void frmPubMain::dhe_onclick() {
    HidePanels();
    mblnRichFocused = true;
}

// The first key press after a new message gives the body the default font. The key's own
// edit marks the message changed when it reaches the document.
void frmPubMain::dhe_onkeypress() {
    mblnRichFocused = true;
    if (Editor().Tag().isEmpty()) {
        ApplyDefaultFont();
        Editor().Tag(QStringLiteral("NotNull"));
    }
}

void frmPubMain::dhe_onmousemove() {
    if (Panel(1)->text() != QLatin1String(Mailcore::SendProcedure::SendingStatus))
        Panel(1)->setText(QStringLiteral(" Email content."));
}

// Runs a formatting button of the rich body; false for an index that is not one. A refused
// command ends like any other: the palette and the suggestions close.
bool frmPubMain::FormatButton_Click(int Index) {
    if (!FormatButtons::IsFormatting(Index))
        return false;
    MainControls& c = *controls_;
    if (Index == FormatButtons::ForeColour || Index == FormatButtons::BackColour) {
        palette_->Open(QLatin1String(Index == FormatButtons::ForeColour ? "F" : "B"), c.sbt[Index],
                       c.fra[3], c.sst);
        return true;
    }
    if (Index == FormatButtons::ColourDialog) {
        const qint32 colour = Fundal::APIFuns().SelectColor(winId());
        if (colour >= 0)
            editor_->ExecCommand(palette_->ColourCommand(), HtmlCommand::DefaultBehaviour,
                                 quint32(colour));
    } else {
        editor_->ExecCommand(FormatButtons::CommandOf(Index));
    }
    HidePanels();
    return true;
}

void frmPubMain::lbl_Click(int Index) {
    editor_->ExecCommand(palette_->ColourCommand(), HtmlCommand::DefaultBehaviour,
                         ColourPalette::ColourOf(Index));
    HidePanels();
}

void frmPubMain::menof_Click() {
    editor_->ExecCommand(HtmlCommand::Font);
}

void frmPubMain::menobi_Click() {
    const QString picture =
        ChooseFile(this, "Choose The Background Picture", PictureFilter, PicturePatterns);
    if (picture.isEmpty())
        return;
    editor_->SetBodyAttribute(QStringLiteral("background"),
                              Qpx::PictureSource::ReferenceTo(picture));
    SetChanged(true);
}

void frmPubMain::menobc_Click() {
    const qint32 colour = Fundal::APIFuns().SelectColor(winId());
    if (colour < 0)
        return;
    editor_->SetBodyAttribute(QStringLiteral("bgColor"), Fundal::GenFuns().LongToHTMLColor(colour));
    SetChanged(true);
}

void frmPubMain::menobs_Click() {
    const QString sound =
        ChooseFile(this, "Choose The Background Sound", SoundFilter, SoundPatterns);
    if (sound.isEmpty())
        return;
    for (;;) {
        const QString answer =
            Platform::InputBoxSeam::Ask(Mailcore::Tips::GetTip(QStringLiteral("PLAY_SOUND")),
                                        QLatin1String(AppTitle), QStringLiteral("1"));
        if (answer.isEmpty())
            return;
        bool number = false;
        const double count = answer.trimmed().toDouble(&number);
        if (!number)
            continue;
        BackgroundSound::Apply(*editor_, sound, count, [this] { SetChanged(true); });
        return;
    }
}

void frmPubMain::menoesa_Click(int Index) {
    const QList<QAction*> items = menus_->Menu(QStringLiteral("menoe"))->actions();
    if (Index < 1 || Index >= items.size())
        return;
    for (QAction* item : items)
        item->setChecked(false);
    items[Index]->setChecked(true);
    controls_->cbb[2]->setCurrentText(items[Index]->text());
}

void frmPubMain::menop_Click() {
    menus_->Item(QStringLiteral("menop"))->setChecked(true);
    controls_->opt[9]->setChecked(true);
}

void frmPubMain::menor_Click() {
    menus_->Item(QStringLiteral("menor"))->setChecked(true);
    controls_->opt[8]->setChecked(true);
}

void frmPubMain::menosh_Click(int Index) {
    for (int i = 0; i < 3; ++i)
        menus_->Item(QStringLiteral("menosh(%1)").arg(i))->setChecked(i == Index);
}

} // namespace Tavrel
