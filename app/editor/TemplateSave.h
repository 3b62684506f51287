#pragma once

#include "mailcore/services/TemplateData.h"

#include <QString>

#include <optional>

namespace Tavrel {

// Saving the window's message as a named template: the name question with its proposal, the
// overwrite question, and the writing. Every box goes through the seams.
class TemplateSave {
public:
    explicit TemplateSave(QString templatesPath);

    // The input box's default: the open template's name from the caption, else the trimmed
    // subject, else "New Template"; the characters a name never holds removed.
    static QString Proposal(const QString& caption, const QString& subject);

    // The name as saved (the list's spelling for a listed one), or nothing when the user gave
    // no name or a file could not be written (reported in an exclamation box). nothingToSave
    // shows "NEED_INFO" and saves nothing.
    std::optional<QString> Run(const Mailcore::TemplateData& data, bool nothingToSave,
                               const QString& caption) const;

private:
    // The name the user settles on, or nothing. Overwriting a template other than the one
    // open is asked about first, also for a new message whose subject names one.
    std::optional<QString> AskName(const QString& caption, const QString& subject) const;
    // Whether the caption names that template as the one open.
    static bool IsOpen(const QString& caption, const QString& name);

    QString path_;
};

} // namespace Tavrel
