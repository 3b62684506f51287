/*
 * Base of the export and import dialogs. The constructor builds the data-set list and the Help, OK
 * and Cancel buttons. It binds F1 and Enter through DialogKeys, and both OK and Enter reach the
 * subclass's sbtOK_Click. A subclass creates its own controls, then calls Finish with the pixel
 * top below them to place the list and the bottom row and to fix the size. The other helpers build
 * path boxes and browse buttons aligned to the list's right edge, and show boxes titled with
 * AppTitle.
 */
#include "app/transfer/TransferDialog.h"

#include "app/DialogKeys.h"
#include "app/transfer/DataSetList.h"
#include "foundation/APIFuns.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/Tips.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace Tavrel {
namespace {

// 90 twips at 15 twips a pixel.
constexpr int Margin = 6;
// The right edge Left + ListWidth = 404 is the line that Cancel, the path boxes and the browse
// buttons end on.
constexpr int Left = 8;
constexpr int ListWidth = 396;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
constexpr int BrowseSize = 20; // 300 twips
constexpr int BoxHeight = 22;
// FailureBox shows at most this many paths, then an ellipsis line.
constexpr int MaxFailuresShown = 10;

QPushButton* flatButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter belongs to the dialog's own key handling, not to a default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TransferDialog::TransferDialog(const QString& name, const QString& title, const char* helpPage,
                               QWidget* parent)
    : QDialog(parent), keys_(new DialogKeys(this)), helpPage_(helpPage),
      lst_(new DataSetList(this)),
      sbtHelp_(flatButton(QStringLiteral("sbtHelp"), QStringLiteral("Help"), this)),
      sbtOK_(flatButton(QStringLiteral("sbtOK"), QStringLiteral("OK"), this)),
      sbtCancel_(flatButton(QStringLiteral("sbtCancel"), QStringLiteral("Cancel"), this)) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    connect(sbtHelp_, &QPushButton::clicked, this, &TransferDialog::sbtHelp_Click);
    connect(sbtOK_, &QPushButton::clicked, this, [this] { sbtOK_Click(); });
    connect(sbtCancel_, &QPushButton::clicked, this, &QDialog::reject);
    keys_->Add(Qt::Key_F1, Qt::NoModifier, [this] { sbtHelp_Click(); });
    keys_->Add(Qt::Key_Return, Qt::NoModifier, [this] { sbtOK_Click(); });
}

void TransferDialog::Finish(int top) {
    // Every row shows without scrolling.
    const int listHeight = lst_->sizeHintForRow(0) * lst_->count() + 2 * lst_->frameWidth() + 4;
    lst_->setGeometry(Left, top, ListWidth, listHeight);
    // The buttons start 8 px below the list.
    const int buttons = top + listHeight + 8;
    const int right = Left + ListWidth;
    sbtHelp_->setGeometry(Left, buttons, ButtonWidth, ButtonHeight);
    sbtCancel_->setGeometry(right - ButtonWidth, buttons, ButtonWidth, ButtonHeight);
    // Cancel sits at 404 - 75 = 329, and OK one gap to its left at 404 - 150 - 6 = 248.
    sbtOK_->setGeometry(right - 2 * ButtonWidth - ButtonGap, buttons, ButtonWidth, ButtonHeight);
    const QRect anchor = sbtCancel_->geometry();
    // With Cancel at 329, the width is 329 + 75 + 6 = 410.
    setFixedSize(anchor.right() + 1 + Margin, anchor.bottom() + 1 + Margin);
    // Applied last, once the subclass's controls exist as well.
    Fundal::GenFuns().SetTip(this, Mailcore::Tips::Folder() + QStringLiteral("/tips.dll"));
}

QLineEdit* TransferDialog::PathBox(const QString& name, int top, int left) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    // The box runs from left to 4 px short of the browse button. With left 80, the width is 404 -
    // 20 - 4 - 80 = 300.
    box->setGeometry(left, top, Left + ListWidth - BrowseSize - 4 - left, BoxHeight);
    return box;
}

QPushButton* TransferDialog::BrowseButton(const QString& name, int top) {
    QPushButton* button = flatButton(name, QString(), this);
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // One pixel down places the 20 px button within the 22 px box row.
    button->setGeometry(Left + ListWidth - BrowseSize, top + 1, BrowseSize, BrowseSize);
    return button;
}

QString TransferDialog::ChooseFolder(const QString& title) {
    return Fundal::APIFuns().ChooseFolder(static_cast<quintptr>(winId()), title);
}

Platform::MessageBoxSeam::Answer TransferDialog::Box(Platform::MessageBoxSeam::Style style,
                                                     const QString& key) {
    return Platform::MessageBoxSeam::Show(style, QString::fromLatin1(AppTitle),
                                          Mailcore::Tips::GetTip(key));
}

void TransferDialog::Succeeded(const QString& key) {
    Box(Platform::MessageBoxSeam::Style::Information, key);
    // The dialog closes only after the user dismisses the box.
    accept();
}

void TransferDialog::FailureBox(const QString& key, const QStringList& failed) {
    // The text is the key's text, a blank line, then the paths. For example, 12 failures show 10
    // paths and a line "...".
    QStringList lines{Mailcore::Tips::GetTip(key), QString()};
    lines << failed.mid(0, MaxFailuresShown);
    if (failed.size() > MaxFailuresShown)
        lines << QStringLiteral("...");
    Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Exclamation,
                                   QString::fromLatin1(AppTitle), lines.join(u'\n'));
}

void TransferDialog::sbtHelp_Click() {
    Q_EMIT HelpRequested(QString::fromLatin1(helpPage_));
}

} // namespace Tavrel
