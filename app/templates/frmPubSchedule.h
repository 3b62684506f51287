#pragma once

#include "app/FlatDialog.h"
#include "app/MainWindowServices.h"
#include "app/templates/PreviewMemory.h"

#include <QTime>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Tavrel {

// The "Sending Schedule" dialog: a saved template's schedule entries, added in six kinds with
// an optional repeat, deleted and cleared. Every line comes from the schedule entry writers
// applied to the pickers' values, so it is the fixed English form whatever the user's locale.
class frmPubSchedule : public FlatDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "sending-schedule.htm";
    enum Kind {
        Yearly = 0,
        MonthlyByDay = 1,
        Weekly = 2,
        Daily = 3,
        Specific = 4,
        MonthlyByWeekday = 5
    };

    // showOptions opens the options dialog on its preferences tab.
    frmPubSchedule(MainWindowServices& main, const QString& templatesPath, const QString& listFile,
                   std::function<void()> showOptions, QWidget* parent = nullptr);

    QListWidget* lstTemp() const { return lstTemp_; }
    QListWidget* lstSche() const { return lstSche_; }
    QRadioButton* opt(int index) const { return opt_[index]; }
    QDateTimeEdit* dtp(int index) const { return dtp_[index]; }
    QComboBox* cbb(int index) const { return cbb_[index]; }
    QCheckBox* cbx() const { return cbx_; }
    QLineEdit* txtInterval() const { return txtInterval_; }
    QLineEdit* txtTimes() const { return txtTimes_; }
    QPushButton* sbt(int index) const { return sbt_[index]; }

    void ChooseTemplate(int row);
    void ChooseKind(int index);
    void cbx_Click();
    void IntervalCheck();
    void TimesCheck();
    void Add();
    void Delete();
    void Clear();
    void reject() override;

protected:
    void OnKey(QKeyEvent* event) override;

private:
    QString TemplateName() const;
    QString SchedulePath() const;
    bool HasEntries() const;
    void ShowSchedule();
    // The chosen template's schedule could not be read: says so, naming the file and why.
    void TellScheduleUnread();
    // A write of the schedule failed: says so, naming the file, and shows what is stored.
    void WriteFailed();
    int CurrentKind() const;
    QTime KindTime() const;
    QString EntryLine(bool withRepeat) const;
    void BuildFrame();
    void BuildLists();
    void BuildButtons();
    void Connect();

    MainWindowServices& main_;
    QString templatesPath_;
    std::function<void()> showOptions_;
    PreviewMemory memory_;
    bool templates_ = false; // false while the list holds only the placeholder
    QString scheduleUnread_; // why the chosen template's schedule could not be read
    bool intervalRefused_ = false;
    bool timesRefused_ = false;
    QGroupBox* fra_ = nullptr;
    QListWidget* lstTemp_ = nullptr;
    QListWidget* lstSche_ = nullptr;
    std::array<QRadioButton*, 6> opt_{};
    std::array<QDateTimeEdit*, 9> dtp_{};
    std::array<QComboBox*, 2> cbb_{};
    QCheckBox* cbx_ = nullptr;
    std::array<QLabel*, 4> lbl_{};
    QLineEdit* txtInterval_ = nullptr;
    QLineEdit* txtTimes_ = nullptr;
    std::array<QPushButton*, 6> sbt_{};
};

} // namespace Tavrel
