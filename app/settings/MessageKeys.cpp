/*
 * Turns message keys into tip texts and shows them in the platform message box, titled with the
 * program's name.
 */
#include "app/settings/MessageKeys.h"

#include "mailcore/data/Tips.h"

namespace Tavrel {

MessageKeys::Answer MessageKeys::Show(Style style, const QString& key) {
    return Platform::MessageBoxSeam::Show(style, QString::fromLatin1(Title),
                                          Mailcore::Tips::GetTip(key));
}

MessageKeys::Answer MessageKeys::ShowAbout(Style style, const QString& name, const QString& key) {
    return Platform::MessageBoxSeam::Show(style, QString::fromLatin1(Title),
                                          u'\'' + name + QStringLiteral("' ") +
                                              Mailcore::Tips::GetTip(key));
}

bool MessageKeys::AskYes(const QString& key) {
    // Any answer other than Yes gives false.
    return Show(Style::YesNo, key) == Answer::Yes;
}

} // namespace Tavrel
