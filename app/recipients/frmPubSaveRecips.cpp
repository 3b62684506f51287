/*
 * Builds the save-recipients dialog and writes the main window's To, CC and BCC text into a chosen
 * file. The path box is read-only, changes only through the file chooser, and starts at
 * MyRecipients.txt in the home folder. SaveRecipientsToFile checks the ticks, the joined text and
 * the path, then passes them to RecipientWriter. Next it has the main window save and reread its
 * prompts. Only after that does it report the outcome, including any entries the writer left out.
 */
#include "app/recipients/frmPubSaveRecips.h"

#include "app/DialogKeys.h"
#include "app/MainWindowServices.h"
#include "foundation/APIFuns.h"
#include "mailcore/recipients/RecipientWriter.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace Tavrel {

using Mailcore::RecipientWriter;

namespace {

// Every box made here starts ticked, so a fresh dialog saves all three boxes.
QCheckBox* TickBox(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(true);
    box->setGeometry(geometry);
    return box;
}

} // namespace

frmPubSaveRecips::frmPubSaveRecips(MainWindowServices& main)
    : FlatDialog(main.Window(), QStringLiteral("frmPubSaveRecips"),
                 QStringLiteral("Save Recipients")),
      main_(main) {
    auto* fields = new QLabel(QStringLiteral("Fields"), this);
    fields->setObjectName(QStringLiteral("Label1"));
    fields->setProperty("index", 1);
    fields->setGeometry(FromTwips(90, 135, 720, 195));
    cbxTo_ =
        TickBox(this, QStringLiteral("cbxTo"), QStringLiteral("To"), FromTwips(900, 90, 900, 285));
    cbxCC_ =
        TickBox(this, QStringLiteral("cbxCC"), QStringLiteral("CC"), FromTwips(1890, 90, 900, 285));
    cbxBCC_ = TickBox(this, QStringLiteral("cbxBCC"), QStringLiteral("BCC"),
                      FromTwips(2880, 90, 900, 285));
    auto* saveTo = new QLabel(QStringLiteral("Save to"), this);
    saveTo->setObjectName(QStringLiteral("Label1"));
    saveTo->setProperty("index", 0);
    saveTo->setGeometry(FromTwips(90, 540, 720, 195));
    txtFile_ = new QLineEdit(QDir::home().filePath(QStringLiteral("MyRecipients.txt")), this);
    txtFile_->setObjectName(QStringLiteral("txtFile"));
    txtFile_->setReadOnly(true);
    txtFile_->setStyleSheet(QStringLiteral("background: palette(button);"));
    txtFile_->setGeometry(FromTwips(900, 495, 4200, 300));
    sbtHelp_ = AddButton(QStringLiteral("sbtHelp"), {}, FromTwips(90, 900, 300, 300));
    sbtChoose_ = AddButton(QStringLiteral("sbtChoose"), {}, FromTwips(3900, 900, 300, 300));
    sbtSave_ = AddButton(QStringLiteral("sbtSave"), {}, FromTwips(4350, 900, 300, 300));
    sbtCancel_ = AddButton(QStringLiteral("sbtCancel"), {}, FromTwips(4800, 900, 300, 300));
    sbtHelp_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    sbtChoose_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    sbtSave_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sbtCancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(sbtChoose_, &QPushButton::clicked, this, &frmPubSaveRecips::sbtChoose_Click);
    connect(sbtSave_, &QPushButton::clicked, this, &frmPubSaveRecips::SaveRecipientsToFile);
    connect(sbtCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtHelp_, &QPushButton::clicked, this,
            [this] { RequestHelp(QString::fromLatin1(HelpPage)); });
    FitTo(sbtCancel_, sbtCancel_);
    ApplyTips();
    // F1 clicks the help button through DialogKeys, so the key and the button open the same page.
    auto* keys = new DialogKeys(this);
    keys->Add(Qt::Key_F1, Qt::NoModifier, [this] { sbtHelp_->click(); });
}

QString frmPubSaveRecips::RecipientText() const {
    QString text;
    if (cbxTo_->isChecked())
        text += main_.RecipientText(0).trimmed() + QStringLiteral(", ");
    if (cbxCC_->isChecked())
        text += main_.RecipientText(1).trimmed() + QStringLiteral(", ");
    if (cbxBCC_->isChecked())
        text += main_.RecipientText(2).trimmed();
    return text;
}

void frmPubSaveRecips::sbtChoose_Click() {
    const QString filter = QStringLiteral(
        "Text Files (Tab Separated) (*.txt)|*.txt|Excel Files (*.xls; *.xlsx)|*.xls;*.xlsx|"
        "Comma Separated Values (*.csv)|*.csv|All Files (*.*)|*.*|");
    // The pipes become NUL characters, so the filter reaches GetFileSaveName as NUL-separated
    // description and pattern pairs that end in a NUL.
    const QString path = Fundal::APIFuns().GetFileSaveName(
        winId(), QStringLiteral("Specify File"), QString(), QString(filter).replace(u'|', QChar()),
        QString(), QStringLiteral("txt"));
    // An empty answer leaves the path as it was.
    if (!path.isEmpty())
        txtFile_->setText(path);
}

void frmPubSaveRecips::SaveRecipientsToFile() {
    if (!cbxTo_->isChecked() && !cbxCC_->isChecked() && !cbxBCC_->isChecked()) {
        Inform(QStringLiteral("NEED FIELD"));
        return;
    }
    const QString text = RecipientText();
    // When the ticked boxes are all empty, only separators are left. To alone or To with BCC gives
    // ", ", To with CC (with or without BCC) gives ", , ", and BCC alone gives "".
    if (text.isEmpty() || text == u", " || text == u", , ") {
        Inform(QStringLiteral("NO_RECIP"));
        return;
    }
    const QString path = txtFile_->text().trimmed();
    if (path.isEmpty()) {
        Inform(QStringLiteral("NEED_FILE"));
        return;
    }
    QStringList leftovers;
    const RecipientWriter::Result result = RecipientWriter::Write(path, text, &leftovers);
    // The prompts are saved and reread before the result is looked at, so this happens even when
    // the write failed.
    main_.upsSavePrompts();
    main_.upsReadPrompts();
    if (result == RecipientWriter::Result::Failed) {
        Exclaim(Tip(QStringLiteral("SAVE_RECIPS_FAILED")) + QStringLiteral(" '") + path + u'\'');
        return;
    }
    const QString saved = Tip(QStringLiteral("SAVE_REC_SUCC")) + QStringLiteral(" '") + path +
                          QStringLiteral("' ") + Tip(QStringLiteral("EXP_SUCCB"));
    // With nothing left out, only a full write is reported; any other result that is not a failure
    // shows no message.
    if (leftovers.isEmpty()) {
        if (result == RecipientWriter::Result::Written)
            InformText(saved);
        return;
    }
    // What was not saved is named, not hidden behind a success.
    Exclaim((result == RecipientWriter::Result::Written
                 ? saved + u'\n' + Tip(QStringLiteral("SAVE_REC_LEFT"))
                 : Tip(QStringLiteral("SAVE_REC_NONE"))) +
            u'\n' + Named(leftovers));
}

QString frmPubSaveRecips::Named(const QStringList& entries) {
    constexpr qsizetype Shown = 10;
    // With 13 entries this gives the first 10, one to a line, followed by "(3 more)".
    QStringList lines = entries.first(std::min(entries.size(), Shown));
    if (entries.size() > Shown)
        lines << QStringLiteral("(%1 more)").arg(entries.size() - Shown);
    return lines.join(u'\n');
}

} // namespace Tavrel
