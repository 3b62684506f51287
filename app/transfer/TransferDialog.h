#pragma once

#include "platform/ui/MessageBoxSeam.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace Tavrel {

class DataSetList;
class DialogKeys;

// What the export and import dialogs share: the data-set list, the bottom row of Help, OK and
// Cancel fitted to Cancel, the keys F1 and Enter on release, the path boxes and the boxes.
class TransferDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr auto AppTitle = "Corvimo";

    DataSetList* lst() const { return lst_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }
    QPushButton* sbtOK() const { return sbtOK_; }
    QPushButton* sbtCancel() const { return sbtCancel_; }

Q_SIGNALS:
    void HelpRequested(const QString& page);

protected:
    TransferDialog(const QString& name, const QString& title, const char* helpPage,
                   QWidget* parent);

    // Places the list and the bottom row below top (pixels), applies the tool tips and fixes
    // the dialog's size 90 twips beyond Cancel.
    void Finish(int top);

    // A box for a folder, chosen with the browse button or typed, and its browse button with a
    // folder picture.
    QLineEdit* PathBox(const QString& name, int top, int left);
    QPushButton* BrowseButton(const QString& name, int top);

    // The folder the user chooses, or the empty text when cancelled.
    QString ChooseFolder(const QString& title);

    // The key's text in a box titled with the application title.
    static Platform::MessageBoxSeam::Answer Box(Platform::MessageBoxSeam::Style style,
                                                const QString& key);
    // The key's text in an information box; the dialog's work is done, so it closes.
    void Succeeded(const QString& key);
    // The key's text followed by the paths that failed.
    static void FailureBox(const QString& key, const QStringList& failed);

    virtual void sbtOK_Click() = 0;

    DialogKeys* keys_;

private:
    void sbtHelp_Click();

    const char* helpPage_;
    DataSetList* lst_;
    QPushButton* sbtHelp_;
    QPushButton* sbtOK_;
    QPushButton* sbtCancel_;
};

} // namespace Tavrel
