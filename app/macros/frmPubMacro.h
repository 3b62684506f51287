#pragma once

#include "app/ListManager.h"
#include "mailcore/services/MacroExpander.h"

#include <functional>

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace Tavrel {

class frmPubMacroDetail;

// The macros manager: every macro of the macros file, built-in ones grey with a sample of
// what they stand for; the user's own can be added, edited and deleted.
class frmPubMacro : public ListManager {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "macros-manager.htm";
    static constexpr int SampleInterval = 1600;
    // Marks a built-in row (the first column's data), beside its grey colour.
    static constexpr int BuiltInRole = Qt::UserRole + 1;

    // showEditor shows the macro editor modally; empty for exec().
    frmPubMacro(QWidget* parent, QString macrosFile, Mailcore::MacroExpander::Clock clock = {},
                std::function<void(frmPubMacroDetail&)> showEditor = {});

    QTreeWidget* lsv() const { return lsv_; }
    QTimer* tim() const { return tim_; }
    const QString& MacrosFile() const { return file_; }

    static bool IsBuiltIn(const QTreeWidgetItem* row);

    void LoadMacroList();
    void lsv_ItemClick(QTreeWidgetItem* row);
    void RefreshSamples();
    void sbtAdd_Click();
    void sbtEdit_Click();
    void sbtDel_Click();

protected:
    void Add() override { sbtAdd_Click(); }
    void Edit() override { sbtEdit_Click(); }
    void Delete() override { sbtDel_Click(); }

private:
    QString Sample(const QString& name) const;
    void ShowEditor(frmPubMacroDetail& editor);

    QString file_;
    Mailcore::MacroExpander expander_;
    std::function<void(frmPubMacroDetail&)> showEditor_;
    bool ascending_ = true;
    QTreeWidget* lsv_;
    QTimer* tim_;
};

} // namespace Tavrel
