#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Tavrel {

class RecordWrites;

// What the account, proxy and sender dialogs share: the caption alone tells add mode from edit
// mode; Save & Add saves and starts the next new entry; Save & Close saves and closes; Close
// drops the input; F1 is Help; Alt with a button's letter runs it on release.
class DetailDialog : public QDialog {
    Q_OBJECT
public:
    DetailDialog(QString addCaption, QString helpPage, QWidget* parent);

    bool IsAddMode() const { return windowTitle() == addCaption_; }

    QPushButton* sbtSA() const { return sbtSA_; }
    QPushButton* sbtSC() const { return sbtSC_; }
    QPushButton* sbtClose() const { return sbtClose_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }

    void SaveAndAdd();
    void SaveAndClose();
    void Help();

Q_SIGNALS:
    void HelpRequested(const QString& page);
    // A save has written to the record or options file, or tried to.
    void Saved();

protected:
    // True when the entry was stored; on false the dialog keeps the input.
    virtual bool SaveItem() = 0;
    // The new-entry defaults in add mode, the focus in the first box.
    virtual void ResetForAdd() = 0;

    // The frame of the account and proxy dialogs: their boxes above the row Help, Save & Add,
    // Save & Close and Close, each button running its command, Alt+A and Alt+C on release; the
    // focus goes through controls and then the row. The dialog keeps the size of its content.
    void BuildFrame(QLayout* boxes, std::initializer_list<QWidget*> tabOrder);
    QPushButton* sbtHelp_ = nullptr;
    QPushButton* sbtSA_ = nullptr;
    QPushButton* sbtSC_ = nullptr;
    QPushButton* sbtClose_ = nullptr;

    // A flat button whose access letter this dialog handles itself.
    QPushButton* MakeButton(const QString& caption, const QString& name, int index = -1);
    // Alt+saveAddKey runs Save & Add, Alt+C Save & Close.
    void HandleKeys(int saveAddKey);
    void SetAddCaption() { setWindowTitle(addCaption_); }
    // The focus moves through the controls in this order.
    void TabOrder(std::initializer_list<QWidget*> controls);

    // Puts a stored password field in clear into the box. A field that cannot be opened shows
    // an empty box and a note; it is kept as stored unless the user types a new password.
    void FillPassword(QLineEdit* box, const QString& field);
    // The record line with the kept field in place of the password field.
    QString KeepSealed(const QString& line, int passwordField) const;
    // Stores a record whose password column may stay sealed: in add mode addLine is appended
    // (none when the entry makes no line); otherwise saveEdit(isDefault, the row's stored line)
    // rewrites the selected row's record and gives its new line, empty on failure. A failure is
    // reported with the file's name; Saved is sent either way.
    bool StoreRecord(QTreeWidget* list, const RecordWrites& writes, int passwordField,
                     const std::optional<QString>& addLine,
                     const std::function<QString(bool isDefault, const QString& old)>& saveEdit);

private:
    QString addCaption_;
    QString helpPage_;
    QString sealed_;
};

// A button's caption keeps its "&" marker, but the letter no longer clicks it on key press.
void DropMnemonic(QAbstractButton* button);

} // namespace Tavrel
