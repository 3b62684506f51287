/*
 * Records what the main window showed before the first preview and puts it back afterwards. The
 * first Preview stores either the new-message marker or the template name parsed from an edit
 * title. Renamed and Deleted keep that record pointing at a template that still exists, and
 * Restore reloads it and clears the changed flag.
 */
#include "app/templates/PreviewMemory.h"

namespace Tavrel {

namespace {

const QString EditPrefix = QStringLiteral("Corvimo - Edit \"");
const QString NewMessageTitle = QStringLiteral("Corvimo - New Message");

QString Quoted(const QString& prefix, const QString& name) {
    return prefix + u'"' + name + u'"';
}

} // namespace

PreviewMemory::PreviewMemory(MainWindowServices& main) : main_(main) {}

QString PreviewMemory::EditedName(const QString& title) {
    if (!title.startsWith(EditPrefix))
        return {};
    // EditPrefix already holds the opening quote, and chopped(1) drops the closing one. For
    // example, the prefix followed by abc" yields abc.
    return title.mid(EditPrefix.size()).chopped(1);
}

void PreviewMemory::Preview(const QString& name) {
    // Only the first preview records anything. A title that is neither new nor edit leaves
    // remembered_ empty, so a later preview tries again and Restore does nothing.
    if (remembered_.isEmpty())
        remembered_ = main_.Title() == NewMessageTitle ? QString::fromLatin1(NewMessageMarker)
                                                       : EditedName(main_.Title());
    main_.LoadTemplate(name);
    main_.SetTitle(Quoted(QStringLiteral("Corvimo - Preview "), name));
    main_.SetChanged(false);
}

void PreviewMemory::Renamed(const QString& oldName, const QString& newName) {
    if (remembered_ == oldName)
        remembered_ = newName;
}

void PreviewMemory::Deleted(const QString& name) {
    if (remembered_ == name)
        remembered_ = QString::fromLatin1(NewMessageMarker);
}

void PreviewMemory::Restore() {
    if (remembered_.isEmpty())
        return;
    if (remembered_ == QLatin1String(NewMessageMarker)) {
        main_.menfn_Click();
    } else {
        main_.LoadTemplate(remembered_);
        main_.SetTitle(Quoted(QStringLiteral("Corvimo - Edit "), remembered_));
    }
    main_.SetChanged(false);
}

} // namespace Tavrel
