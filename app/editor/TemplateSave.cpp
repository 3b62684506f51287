/*
 * Saves the message as a template. A name is proposed from the window caption or the subject, and
 * the user is asked again until the name is valid, fits, and is new, already open or confirmed for
 * overwrite. The template is then written. Each refusal or failure shows a message and yields
 * nothing; on success the result is the name the writer reports.
 */
#include "app/editor/TemplateSave.h"

#include "app/settings/MessageKeys.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SpaceTrim.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/TemplateName.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/ui/InputBoxSeam.h"

#include <utility>

namespace Tavrel {

using Mailcore::SpaceTrim;
using Mailcore::TemplateName;

namespace {

const QString EditPrefix = QStringLiteral("Corvimo - Edit \"");
const QString NewCaption = QStringLiteral("Corvimo - New Message");

} // namespace

TemplateSave::TemplateSave(QString templatesPath) : path_(std::move(templatesPath)) {}

QString TemplateSave::Proposal(const QString& caption, const QString& subject) {
    QString proposal;
    if (caption == NewCaption || !caption.startsWith(EditPrefix)) {
        proposal = SpaceTrim::Trim(subject);
        if (proposal.isEmpty())
            proposal = QStringLiteral("New Template");
    } else {
        // Drops the prefix and the last character, the closing quote: the prefix followed by Notes
        // and a quote proposes Notes.
        proposal = caption.mid(EditPrefix.size()).chopped(1);
    }
    return TemplateName::WithoutReserved(proposal);
}

bool TemplateSave::IsOpen(const QString& caption, const QString& name) {
    if (!caption.startsWith(EditPrefix))
        return false;
    const QString open = caption.mid(EditPrefix.size()).chopped(1);
    // The comparison is trimmed and ignores case, so " notes" matches an open "Notes" and skips
    // the overwrite question.
    return SpaceTrim::Trim(open).compare(SpaceTrim::Trim(name), Qt::CaseInsensitive) == 0;
}

std::optional<QString> TemplateSave::AskName(const QString& caption, const QString& subject) const {
    // Each pass proposes again from the caption and the subject, so after a rejection the box
    // shows the proposal, not the rejected text.
    for (;;) {
        const QString proposal = Proposal(caption, subject);
        const QString answer =
            Platform::InputBoxSeam::Ask(Mailcore::Tips::GetTip(QStringLiteral("INPUT_NAME")),
                                        QString::fromLatin1(MessageKeys::Title), proposal);
        // An empty answer stops asking; only a non-empty answer that trims to nothing gets the
        // invalid-name message.
        if (answer.isEmpty())
            return std::nullopt;
        const QString name = SpaceTrim::Trim(TemplateName::WithoutReserved(answer));
        if (name.isEmpty() || !Mailcore::SafeName::IsSafe(name)) {
            MessageKeys::Show(MessageKeys::Style::Exclamation, QStringLiteral("TEMP_NAME_INVALID"));
            continue;
        }
        // The longest of the template's file names.
        if (!Mailcore::SafeName::Fits(QStringLiteral("content_"), name, QStringLiteral(".dll"))) {
            MessageKeys::Show(MessageKeys::Style::Exclamation, QStringLiteral("NAME_TOO_LONG"));
            continue;
        }
        if (!TemplateName::Listed(TemplateName::ListFile(path_), name) || IsOpen(caption, name))
            return name;
        // An existing name needs Yes to be overwritten; any other answer asks for a name again.
        if (MessageKeys::ShowAbout(MessageKeys::Style::YesNo, name,
                                   QStringLiteral("TEMP_EXISTS")) == MessageKeys::Answer::Yes)
            return name;
    }
}

std::optional<QString> TemplateSave::Run(const Mailcore::TemplateData& data, bool nothingToSave,
                                         const QString& caption) const {
    if (nothingToSave) {
        MessageKeys::Show(MessageKeys::Style::Information, QStringLiteral("NEED_INFO"));
        return std::nullopt;
    }
    const auto name = AskName(caption, data.Subject);
    if (!name)
        return std::nullopt;
    const auto written = Mailcore::TemplateWriter(path_).Write(*name, data);
    if (!written.Written) {
        // The error policy gets the failed file before the user is told.
        Mailcore::ErrorPolicy::Check(false, u"write "_qs + written.FailedFile);
        MessageKeys::ShowAbout(MessageKeys::Style::Exclamation, written.FailedFile,
                               QStringLiteral("SAVE_FAILED"));
        return std::nullopt;
    }
    return written.Name;
}

} // namespace Tavrel
