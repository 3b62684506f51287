#pragma once

#include "app/settings/OptionsKeys.h"

#include <QDialog>
#include <QMap>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Lumitext {
class UniText;
}

namespace Tavrel {

class DetailDialog;
class MainWindowServices;

// The options dialog: proxies, SMTP accounts, custom senders, signatures and preferences on
// five tabs, with one row of shared buttons. Record changes are written at once; Save stores
// only the preferences. Closing refreshes the main window's lists.
class frmPubOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "options.htm";
    enum Tab { ProxyTab, SMTPTab, SenderTab, SignTab, PrefsTab };

    // True only while closing reloads the main window's lists, so the reload is no edit.
    static bool pblnClose;

    explicit frmPubOptions(MainWindowServices& main, QWidget* parent = nullptr);
    ~frmPubOptions() override;

    // Shows the dialog modally on a tab over the main window; the opener of every caller.
    static void ShowModal(MainWindowServices& main, int tab);

    QTabWidget* sst() const { return sst_; }
    QTreeWidget* lsv(int index) const { return lsv_.at(index); }
    QPushButton* sbtProxy(int index) const { return sbtProxy_.at(index); }
    QPushButton* sbtSMTP(int index) const { return sbtSMTP_.at(index); }
    QPushButton* sbtSender(int index) const { return sbtSender_.at(index); }
    QPushButton* sbtSign(int index) const { return sbtSign_.at(index); }
    QPushButton* sbt(int index) const { return sbt_.value(index); }
    QCheckBox* cbx(int index) const { return cbx_.value(index); }
    QRadioButton* opt(int index) const { return opt_.at(index); }
    QComboBox* cbb(int index) const { return cbb_.value(index); }
    QLineEdit* txt(int index) const { return txt_.value(index); }
    QLabel* lbl(int index) const { return lbl_.value(index); }
    Lumitext::UniText* utbSign() const { return utbSign_; }
    // The signature editor of the options dialog on screen, null while none is shown: the main
    // window's macro menu inserts the chosen name there at the caret (SelText), which stores
    // the signature as typing would.
    static Lumitext::UniText* ShownSignatureBox();
    QMenu* mena() const { return mena_; }
    QAction* menan() const { return menan_; }
    QAction* menag() const { return menag_; }
    QAction* menah() const { return menah_; }

    void ArrangeTab(int tab);
    void SetAccessKeys(int tab);
    void ShowOptions();
    void lsv_ColumnClick(int index, int column);
    void lsv_DblClick(int index);
    void lsv_ItemClick(int index, QTreeWidgetItem* item);

    // Every button of the dialog, its keys and its lists' double-clicks come through here.
    void Button_Click(OptionsKeys::Group group, int index);
    void OptionsButton_Click(int index);
    void sbtProxy_Click(int index);
    void sbtSMTP_Click(int index);
    void sbtSender_Click(int index);
    void sbtSign_Click(int index);
    void menan_Click();
    void menag_Click();
    void menah_Click();

    // The dialog's command for a key going down, or none.
    std::function<void()> Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // A detail dialog as the tabs open it; tests answer it here before it is shown.
    using DetailHook = std::function<void(DetailDialog& dialog)>;
    void SetDetailHook(DetailHook hook) { detailHook_ = std::move(hook); }

Q_SIGNALS:
    void HelpRequested(const QString& page);

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Design sizes are in twips; 15 twips make one pixel at 96 dpi.
    static int Px(int twips);

    void BuildProxyTab(QWidget* page);
    void BuildSMTPTab(QWidget* page);
    void BuildSenderTab(QWidget* page);
    void BuildSignTab(QWidget* page);
    void BuildPrefsTab(QWidget* page);
    void BuildSharedRow();
    // Buttons' tool tips in the status label.
    void ShowHoverHints(const QList<QWidget*>& pages);
    void Form_Unload();

    // Preferences
    bool CheckLimit(int index);
    void Save();
    void Restore();
    void TestConnection();
    // A failure's box shows the key's text and then the detail, when there is one.
    void RunTest(const QString& statusKey, std::function<bool()> test, const QString& successKey,
                 const QString& failureKey, const QString& failureDetail = {});

    // Record tabs
    void OpenDetail(DetailDialog& dialog);
    void ShowAccountDialog(const QString& caption, const QString& line, bool fill);
    void DeleteRows(int list);
    void ClearRecords(int list);
    void MakeDefault(int list);
    void Reconcile(int list);
    QTreeWidgetItem* CurrentRow(int list) const;

    // Signatures
    void SetSignMode();
    void SelectSignMode(int option);
    void utbSign_Change();
    void txt11_Change();
    void SignRenamed(QTreeWidgetItem* item);
    void StartRename();
    void AddSignature();
    void DeleteSignatures();
    void ClearSignatures();
    void DefaultSignature();
    void ChooseLinkedFile();
    void OpenLinkedFile();
    void PopUpMacros();
    QString SelectedSignature() const;
    bool SaveSignature(const QString& mode, const QString& name, const QString& newName,
                       const QString& content, const QString& linkedFile);
    void WriteSignDefault(const QString& name);
    // The signature editor.
    QWidget* CreateSignEditor(QWidget* page);
    QString SignText() const;
    // Setting the whole text raises no Change: showing is not editing.
    void ShowSignText(const QString& text);
    void EnableSignEditor(bool enabled);
    void FocusSignEditor();
    void SelectAllSignText();
    void LoadSignatures();
    // What the start-up and format buttons show, as the options file spells it ("" for none).
    QString StartupShown() const;
    QString FormatShown() const;
    // The value Save writes for key: the stored one while its control still shows what it
    // showed for it (a face not installed, a value none of the buttons stands for), else shown.
    QString Kept(const char* key, const QString& shown) const;

    static frmPubOptions* shown_;

    MainWindowServices& main_;
    QTabWidget* sst_ = nullptr;
    std::array<QTreeWidget*, 4> lsv_{};
    std::array<QPushButton*, 6> sbtProxy_{};
    std::array<QPushButton*, 6> sbtSMTP_{};
    std::array<QPushButton*, 6> sbtSender_{};
    std::array<QPushButton*, 8> sbtSign_{};
    QMap<int, QPushButton*> sbt_;
    QMap<int, QCheckBox*> cbx_;
    std::array<QRadioButton*, 7> opt_{};
    QMap<int, QComboBox*> cbb_;
    QMap<int, QLineEdit*> txt_;
    QMap<int, QLabel*> lbl_;
    Lumitext::UniText* utbSign_ = nullptr;
    QMenu* mena_ = nullptr;
    QAction* menan_ = nullptr;
    QAction* menag_ = nullptr;
    QAction* menah_ = nullptr;
    QMap<QObject*, QString> plainCaptions_;
    QMap<QString, std::pair<QString, QString>> kept_; // key: stored value, shown at load
    std::array<Qt::SortOrder, 4> sortOrder_{Qt::DescendingOrder, Qt::DescendingOrder,
                                            Qt::DescendingOrder, Qt::DescendingOrder};
    bool showing_ = false;
    bool signSaveFailed_ = false;
    QString nameBeforeEdit_;
    QTreeWidgetItem* renaming_ = nullptr;
    DetailHook detailHook_;
};

} // namespace Tavrel
