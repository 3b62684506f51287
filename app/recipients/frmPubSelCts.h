#pragma once

#include "app/FlatDialog.h"
#include "mailcore/recipients/RecipientReader.h"
#include "platform/workbook/WorkbookJob.h"

#include <QPointer>

#include <functional>

class QLabel;

namespace Tavrel {

class MainWindowServices;
class SortedList;
class frmPubSelSheets;

// Takes recipients out of recipient files: files are read into the candidate list, the wanted
// candidates copied into To, CC and BCC, and OK appends those to the main window's boxes,
// leaving out recipients a box already holds.
class frmPubSelCts : public FlatDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "select-recipients.htm";
    static constexpr auto RestingText =
        "Please click <Open...> to select a recipients file and add its recipients to the list.";

    // showSheets shows the worksheet chooser modally; empty for exec().
    explicit frmPubSelCts(MainWindowServices& main,
                          std::function<void(frmPubSelSheets&)> showSheets = {});
    ~frmPubSelCts() override;

    SortedList* lstAll() const { return lstAll_; }
    SortedList* lstTo() const { return lstTo_; }
    SortedList* lstCC() const { return lstCC_; }
    SortedList* lstBCC() const { return lstBCC_; }
    QLabel* sttPrompt() const { return sttPrompt_; }
    QPushButton* sbtOpen() const { return sbtOpen_; }
    QPushButton* sbtClear() const { return sbtClear_; }
    QPushButton* sbtSelAll() const { return sbtSelAll_; }
    QPushButton* sbtTo() const { return sbtTo_; }
    QPushButton* sbtCC() const { return sbtCC_; }
    QPushButton* sbtBCC() const { return sbtBCC_; }
    QPushButton* sbtDel() const { return sbtDel_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }
    QPushButton* sbtOK() const { return sbtOK_; }
    QPushButton* sbtCancel() const { return sbtCancel_; }
    // The workbook being read, while its reader runs.
    Platform::WorkbookJob* WorkbookBeingRead() const { return job_; }

    void ReadRecipientsFile();
    void MoveSelectedRecipients(const QString& kind);
    void sbtDel_Click();
    void MergeRecipientsIntoMessage();
    // While a workbook is read, Cancel and Esc end its reader instead of closing the dialog.
    void reject() override;

Q_SIGNALS:
    // The workbook should be shown on the desktop while the user picks its worksheets.
    void WorkbookOpenRequested(const QString& path);
    // A file's reading has ended: its rows added, stopped, or failed with a message.
    void ReadingEnded();

protected:
    void OnKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One box naming the rows left out for their names.
    static void TellRefused(const QString& path, const QStringList& refused);
    // One box saying that no line held the separator, and which one the lines seem to hold.
    static void TellUnsplit(const QString& path, const QString& separator, const QString& seeming);
    void ReadWorkbook(const QString& path, const QString& columnMode);
    void WorkbookRead(Platform::WorkbookJob& job, Platform::WorkbookJob::Outcome outcome,
                      const QString& columnMode);
    Mailcore::SheetChoice AskSheets(const QString& path, const QStringList& names);
    void MergeList(const SortedList* list, int box);
    void SetStatus(const QString& text);
    void Rest();

    MainWindowServices& main_;
    std::function<void(frmPubSelSheets&)> showSheets_;
    QPointer<Platform::WorkbookJob> job_;
    QString readingText_;
    SortedList* lstAll_;
    SortedList* lstTo_;
    SortedList* lstCC_;
    SortedList* lstBCC_;
    QLabel* sttPrompt_;
    QPushButton* sbtOpen_;
    QPushButton* sbtClear_;
    QPushButton* sbtSelAll_;
    QPushButton* sbtTo_;
    QPushButton* sbtCC_;
    QPushButton* sbtBCC_;
    QPushButton* sbtDel_;
    QPushButton* sbtHelp_;
    QPushButton* sbtOK_;
    QPushButton* sbtCancel_;
};

} // namespace Tavrel
