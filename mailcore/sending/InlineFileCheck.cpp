/*
 * Checks an HTML body's inline files in stages and stops at the first stage that finds something:
 * unreadable sources, then sources refused by their content, then local references that cannot be
 * sent. Only when all three lists are empty does it collect the pictures, background and sound
 * that the body does not show. Because of this order, at most one of Refused and Local is ever
 * filled, which RefusalText relies on. The text methods then turn whichever list was filled into
 * the wording for the window or the log.
 */
#include "mailcore/sending/InlineFileCheck.h"

#include "mailcore/data/Tips.h"
#include "mailcore/sending/VisiblePictures.h"
#include "smtp/HtmlResources.h"
#include "smtp/InlineMedia.h"
#include "smtp/LocalReferences.h"
#include "smtp/PictureSource.h"

namespace Mailcore {

namespace {

QString Listed(const QStringList& paths) {
    return paths.join(u'\n');
}

} // namespace

// An absent source (no background or sound was found) adds nothing, and a name already listed is
// not added again.
void InlineFileCheck::unseen(const std::optional<Qpx::PictureSource>& source) {
    if (source && !Unseen.contains(source->Name()))
        Unseen << source->Name();
}

InlineFileCheck InlineFileCheck::Of(const QString& html) {
    InlineFileCheck check;
    QString taken;
    // Sources fills taken as well; the same sources and taken text go on to Unsent, so all three
    // checks judge one parse of the body.
    const QList<Qpx::PictureSource> sources = Qpx::InlineMedia::Sources(html, &taken);
    check.Unreadable = Qpx::InlineMedia::Unreadable(sources);
    if (!check.Unreadable.isEmpty())
        return check;
    check.Refused = Qpx::InlineMedia::Refused(sources);
    if (!check.Refused.isEmpty())
        return check;
    check.Local = Qpx::LocalReferences::Unsent(taken, sources);
    if (!check.Local.isEmpty())
        return check;
    // Each picture removes one matching reference from the list of visible ones. Two tags for the
    // same file that show only once therefore leave the second unseen: with shown ["a.png"] and
    // two pictures a.png, the first removes it and the second is added.
    QStringList shown = VisiblePictures::In(html);
    QString rest = html;
    for (const Qpx::PictureSource& source : Qpx::HtmlResources::TakePictures(rest)) {
        if (!shown.removeOne(source.Reference()))
            check.unseen(source);
    }
    // The background and the sound are looked for in the same copy after the pictures were taken
    // from it; none of them counts as shown.
    check.unseen(Qpx::HtmlResources::TakeBackground(rest));
    check.unseen(Qpx::HtmlResources::TakeSound(rest));
    return check;
}

QString InlineFileCheck::UnreadableText() const {
    // With Unreadable ["a.png", "b.gif"] this gives "'a.png', 'b.gif' " followed by the tip text.
    return u'\'' + Unreadable.join(QStringLiteral("', '")) + QStringLiteral("' ") +
           Tips::GetTip(QStringLiteral("PICTURE_MISSING"));
}

QString InlineFileCheck::RefusalText(bool oneLine) const {
    const bool refused = !Refused.isEmpty();
    // Refused wins when filled; Of leaves Local empty in that case, so the two texts never have to
    // be combined.
    const QStringList& files = refused ? Refused : Local;
    // With oneLine the files follow a space, separated by ", "; otherwise they follow a line
    // break, one path per line.
    return (refused ? QStringLiteral("The message refers to local files that are neither "
                                     "pictures nor sounds; they cannot be sent inline:")
                    : QStringLiteral("The message refers to local files that cannot be sent "
                                     "with it; remove them or give their web addresses:")) +
           (oneLine ? u' ' + files.join(QStringLiteral(", ")) : u'\n' + Listed(files));
}

QString InlineFileCheck::Question() const {
    return QStringLiteral("These local files will be sent inline with the message, though they "
                          "do not show in it as pictures:\n") +
           Listed(Unseen) + QStringLiteral("\n\nSend the message with them?");
}

QString InlineFileCheck::Notice() const {
    return QStringLiteral("sent inline, not shown in the message: ") +
           Unseen.join(QStringLiteral(", "));
}

} // namespace Mailcore
