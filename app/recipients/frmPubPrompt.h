#pragma once

#include "app/ListManager.h"

namespace Tavrel {

class MainWindowServices;
class SortedList;

// The input prompt manager: add, correct, delete and find the entries of the input prompts
// file. Every change goes to the file at once; the main window reloads its copy afterwards.
class frmPubPrompt : public ListManager {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "input-prompt-manager.htm";

    frmPubPrompt(MainWindowServices& main, QString promptsFile);

    SortedList* lstRecips() const { return lstRecips_; }
    QPushButton* sbtFind() const { return sbtFind_; }

    void AddPromptRecipient();
    void EditPromptRecipient();
    void DeletePromptRecipients();
    void FindPromptRecipients();

protected:
    void Add() override { AddPromptRecipient(); }
    void Edit() override { EditPromptRecipient(); }
    void Delete() override { DeletePromptRecipients(); }

private:
    bool ShowsPlaceholder() const;
    // Asks for an entry until it passes the check; empty when the user stops.
    QString AskEntry(QString answer) const;
    // True when a row holds the same entry, ignoring case and surrounding blanks.
    bool Holds(const QString& entry) const;
    // A write failed: says so, naming the file, and shows what the file holds.
    void WriteFailed();

    QString file_;
    QString lastAnswer_;
    SortedList* lstRecips_;
    QPushButton* sbtFind_;
};

} // namespace Tavrel
