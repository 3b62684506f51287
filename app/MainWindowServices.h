#pragma once

#include "mailcore/sending/SendHost.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace Tavrel {

// What the dialogs may read and change of the main window. frmPubMain implements it; tests use
// a fake. Add a member here only when a dialog needs one.
class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // The window the dialogs are modal over.
    virtual QWidget* Window() = 0;

    // The recipient boxes txt(0) To, txt(1) CC, txt(2) BCC; setting a text runs the box's own
    // change handling.
    virtual QString RecipientText(int index) const = 0;
    virtual void SetRecipientText(int index, const QString& text) = 0;

    // The caption: "Corvimo - New Message", "Corvimo - Edit "name"", "Corvimo - Preview "name"".
    virtual QString Title() const = 0;
    virtual void SetTitle(const QString& title) = 0;

    // True while the message has unsaved changes.
    virtual bool pblnChanged() const = 0;
    virtual void SetChanged(bool changed) = 0;

    // The template the templates dialog hands back.
    virtual QString psTempName() const = 0;
    virtual void SetTempName(const QString& name) = 0;

    // The Tag of Tools > Macros, which carries the templates dialog's mode ("M" or empty).
    virtual QString MacrosTag() const = 0;
    virtual void SetMacrosTag(const QString& tag) = 0;

    // File > New message, with the unsaved-changes question.
    virtual void menfn_Click() = 0;
    // Loads a saved template into the message fields; false when it could not be read.
    virtual bool LoadTemplate(const QString& name) = 0;

    // Input prompts: store the recipient entries, reload psPrompts, and read it.
    virtual void upsSavePrompts() = 0;
    virtual void upsReadPrompts() = 0;
    virtual QStringList psPrompts() const = 0;

    // The hidden character-set list cbb(3): "name | caption" per entry.
    virtual QStringList CharsetEntries() const = 0;

    // Insert > Macro; rebuilt from macros.dll by RebuildMacroMenu.
    virtual QMenu* menim() = 0;
    virtual void RebuildMacroMenu() = 0;

    // After the options dialog closes: the sender and reply lists, the account list and the
    // signature menu are loaded again.
    virtual void ReloadOptionLists() = 0;

    // A manual send: the subject and the body as they are sent (a rich body as its whole
    // document, answered once the editor has; nothing when it did not answer), the field a refused
    // send puts the focus on, and status panel 1's text.
    virtual QString SubjectText() const = 0;
    using BodyAnswer = std::function<void(const std::optional<QString>& body)>;
    virtual void ReadBody(BodyAnswer done) = 0;
    // Counts the messages the window has held: New, Open, a template's preview and a switch of
    // body format each make a new one. A send follows the window's edits only while it still
    // holds the message the send was given.
    virtual quint64 MessageNumber() const { return 0; }
    virtual void FocusField(Mailcore::SendHost::Field field) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

} // namespace Tavrel
