// Sending the message from the main window, its attachment list and its recipient boxes.
#include "app/editor/AttachmentCommands.h"
#include "app/editor/ExpandedBoxes.h"
#include "app/editor/RecipientBoxes.h"
#include "app/editor/RichBodyViews.h"
#include "app/sending/SendSession.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/ExitState.h"
#include "app/shell/frmPubMain.h"
#include "foundation/APIFuns.h"
#include "unitext/UniText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace Tavrel {

// Builds the recipient boxes over the txt boxes and lstFilter and gives them callbacks into this
// window instead of the window itself. The lambdas capture this, so ready and prompts read
// mblnReady and prompts_ at the moment of each call rather than at construction. It then wires a
// press on the attachment list to hiding the panels, a click to the open command and a
// double-click to growing or shrinking the list.
void frmPubMain::ConnectSendArea() {
    RecipientBoxes::Hooks hooks;
    hooks.ready = [this] {
        return mblnReady;
    };
    hooks.markChanged = [this] {
        MarkChanged();
    };
    hooks.prompts = [this] {
        return prompts_;
    };
    hooks.hidePanels = [this] {
        HidePanels();
    };
    hooks.doubleClicked = [this](int index) {
        txt_DblClick(index);
    };
    recipientBoxes_ =
        std::make_unique<RecipientBoxes>(controls_->txt, controls_->lstFilter, std::move(hooks));
    QListWidget* list = controls_->lsv0;
    connect(list, &QListWidget::itemPressed, this, [this] { lsv_Click(); });
    connect(list, &QListWidget::itemClicked, this, [this] { lsv_ItemClick(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { lsv_DblClick(); });
}

// Add files, remove, clear, open, add a folder; each does its own end step.
void frmPubMain::AttachmentButton_Click(int Index) {
    // A new command set is built on each click over the current lsv0. Its two hooks mark the
    // message changed and hand a path to ExecFile.
    AttachmentCommands commands(this, AttachmentList(controls_->lsv0),
                                {[this] { SetChanged(true); },
                                 [](const QString& path) {
                                     Fundal::APIFuns().ExecFile(path, 3);
                                 }});
    // Panels are hidden only when Run reports true for this index.
    if (commands.Run(Index))
        HidePanels();
}

void frmPubMain::lsv_Click() {
    HidePanels();
}

void frmPubMain::lsv_ItemClick() {
    // A single click on an item takes the same path as the open button, through sbt_Click with the
    // open command's index.
    sbt_Click(AttachmentCommands::OpenIndex);
}

void frmPubMain::lsv_DblClick() {
    ToggleExpanded(ExpandedBoxes::List);
}

void frmPubMain::txt_DblClick(int Index) {
    ToggleExpanded(Index);
}

// Copies the three recipient heights and the list height into ExpandedBoxes, lets Toggle change
// them, copies them back and reapplies the whole geometry. The value of which is 0 to 2 for
// txt[0..2], or ExpandedBoxes::List for the list.
void frmPubMain::ToggleExpanded(int which) {
    ExpandedBoxes boxes;
    for (int i = 0; i < 3; ++i)
        boxes.heights[i] = geometry_.txt[i].Height;
    boxes.heights[ExpandedBoxes::List] = geometry_.lsv0.Height;
    const bool expanded = boxes.Toggle(which);
    for (int i = 0; i < 3; ++i)
        geometry_.txt[i].Height = boxes.heights[i];
    geometry_.lsv0.Height = boxes.heights[ExpandedBoxes::List];
    controls_->Apply(geometry_);
    if (expanded) {
        // The static_cast gives both branches of ?: the common type QWidget*. The box that Toggle
        // reports as expanded is raised above its sibling widgets.
        QWidget* control = which == ExpandedBoxes::List ? static_cast<QWidget*>(controls_->lsv0)
                                                        : controls_->txt[which];
        control->raise();
    }
}

bool frmPubMain::SendRunning() const {
    // This is false before the first send, while sendSession_ is still null.
    return sendSession_ && sendSession_->Running();
}

// The send runs on; the window goes on taking events, and SendEnded follows.
void frmPubMain::menfs_Click() {
    // The session is made on the first send and kept for later ones, so Finished is connected only
    // once. An existing progress_ is reused if it is a frmPubProgress; otherwise a new one is made
    // and registered.
    if (!sendSession_) {
        auto* progress = qobject_cast<frmPubProgress*>(progress_);
        if (!progress) {
            progress = new frmPubProgress(this);
            SetProgressWindow(progress, progress->lblQty());
        }
        sendSession_ = std::make_unique<SendSession>(*this, dialogs_, *progress);
        connect(sendSession_.get(), &SendSession::Finished, this, &frmPubMain::SendEnded);
    }
    // A body the editor did not give is not sent as empty: the send does not begin.
    WithMessage(CommandQueue::Kind::Send, [this](const MessageView& message) {
        const std::optional<Mailcore::MessageFields> fields = message.Fields();
        if (!fields)
            return TellNoBody(QStringLiteral("nothing was sent."));
        sendSession_->Start(*fields);
    });
}

void frmPubMain::SendEnded() {
    exit_->SendEnded();
}

void frmPubMain::StopSend(bool abandoned) {
    // When abandoned is true the session is abandoned; otherwise it is only asked to stop.
    abandoned ? sendSession_->Abandon() : sendSession_->RequestStop();
}

QString frmPubMain::SubjectText() const {
    return controls_->utbSubject->Text();
}

void frmPubMain::ReadBody(BodyAnswer done) {
    // When opt[9] is checked, the plain text of utbContent is passed to done at once; otherwise
    // views_ answers done with the HTML.
    if (controls_->opt[9]->isChecked())
        return done(controls_->utbContent->Text());
    views_->ReadHtml(std::move(done));
}

void frmPubMain::FocusField(Mailcore::SendHost::Field field) {
    using Field = Mailcore::SendHost::Field;
    switch (field) {
    case Field::Sender:
        controls_->cbb[0]->setFocus();
        break;
    case Field::ReplyTo:
        controls_->cbb[1]->setFocus();
        break;
    case Field::To:
    case Field::CC:
    case Field::BCC:
        // The three recipient fields map to txt by their offset from To, so To, CC and BCC must
        // stay consecutive in Field. For example, CC is To plus 1, which gives txt[1].
        controls_->txt[int(field) - int(Field::To)]->setFocus();
        break;
    }
}

void frmPubMain::SetStatusText(const QString& text) {
    Panel(1)->setText(text);
}

} // namespace Tavrel
