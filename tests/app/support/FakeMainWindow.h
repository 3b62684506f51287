/*
 * Gives dialog tests the main window's services as plain public fields. Each getter returns a
 * field and each setter writes one, so a test can set the state before a dialog runs and check it
 * afterwards. Commands that would act on the real window only bump a counter or append to a list.
 * A test can then check how often, and in what order, they were asked for. The dialogs get window
 * as their parent widget and macroMenu as the macro menu.
 */
#pragma once

#include "app/MainWindowServices.h"

#include <QMenu>
#include <QWidget>

#include <array>

namespace Testing {

// The main window as the dialogs see it: plain members, and a count of each command called.
class FakeMainWindow : public Tavrel::MainWindowServices {
public:
    QWidget window;
    // at() throws std::out_of_range for an index other than 0, 1 or 2.
    std::array<QString, 3> recipients;
    // menfn_Click puts the title back to this same starting value.
    QString title = QStringLiteral("Corvimo - New Message");
    bool changed = false;
    QString tempName;
    QString macrosTag;
    QStringList prompts;
    QStringList charsets;
    QMenu macroMenu;
    QStringList loaded; // templates loaded, in order
    int newMessages = 0;
    int promptSaves = 0;
    int promptReads = 0;
    int macroMenuRebuilds = 0;
    int optionListReloads = 0;
    QString subject;
    QString body;
    QList<Mailcore::SendHost::Field> focused; // fields a send put the focus on, in order
    QString statusText;

    QWidget* Window() override { return &window; }
    QString RecipientText(int index) const override { return recipients.at(index); }
    void SetRecipientText(int index, const QString& text) override { recipients.at(index) = text; }
    QString Title() const override { return title; }
    void SetTitle(const QString& text) override { title = text; }
    bool pblnChanged() const override { return changed; }
    void SetChanged(bool value) override { changed = value; }
    QString psTempName() const override { return tempName; }
    void SetTempName(const QString& name) override { tempName = name; }
    QString MacrosTag() const override { return macrosTag; }
    void SetMacrosTag(const QString& tag) override { macrosTag = tag; }
    void menfn_Click() override {
        ++newMessages;
        title = QStringLiteral("Corvimo - New Message");
    }
    // Loading always succeeds; the name is only recorded.
    bool LoadTemplate(const QString& name) override {
        loaded << name;
        return true;
    }
    void upsSavePrompts() override { ++promptSaves; }
    void upsReadPrompts() override { ++promptReads; }
    QStringList psPrompts() const override { return prompts; }
    QStringList CharsetEntries() const override { return charsets; }
    QMenu* menim() override { return &macroMenu; }
    void RebuildMacroMenu() override { ++macroMenuRebuilds; }
    void ReloadOptionLists() override { ++optionListReloads; }
    QString SubjectText() const override { return subject; }
    // Answers synchronously with body, before ReadBody returns.
    void ReadBody(BodyAnswer done) override { done(body); }
    void FocusField(Mailcore::SendHost::Field field) override { focused << field; }
    void SetStatusText(const QString& text) override { statusText = text; }
};

} // namespace Testing
