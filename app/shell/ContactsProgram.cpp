/*
 * Reads the contacts program from the user settings and starts it, asking a Yes/No/Cancel question
 * first on one path, and naming the program and the settings file in a message when it cannot be
 * started.
 */
#include "app/shell/ContactsProgram.h"

#include "app/Version.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/MessageBoxSeam.h"

namespace Tavrel {

QString ContactsProgram::Program() {
    // Trimmed, so a setting of only spaces counts as unset and Available is false.
    return Mailcore::UserSettings::Value(QLatin1String(SettingKey)).trimmed();
}

bool ContactsProgram::Available() {
    return !Program().isEmpty();
}

QString ContactsProgram::MissingTip() {
    return Mailcore::Tips::GetTip(QStringLiteral("NO_CONTACTS_PROGRAM")) + u' ' +
           Mailcore::UserSettings::FilePath();
}

void ContactsProgram::AskAndStart() {
    using Platform::MessageBoxSeam;
    const auto answer =
        MessageBoxSeam::Show(MessageBoxSeam::Style::YesNoCancel, QLatin1String(AppTitle),
                             Mailcore::Tips::GetTip(QStringLiteral("SEL_WIN_CON")));
    // No and Cancel both end here, with no message.
    if (answer == MessageBoxSeam::Answer::Yes)
        Start();
}

bool ContactsProgram::Start() {
    if (Platform::ProcessLauncher::Run(Program()))
        return true;
    using Platform::MessageBoxSeam;
    // The message ends with the settings file's path, where the program is set.
    MessageBoxSeam::Show(MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
                         u'\'' + Program() + u"' " +
                             Mailcore::Tips::GetTip(QStringLiteral("CONTACTS_NOT_STARTED")) + u' ' +
                             Mailcore::UserSettings::FilePath());
    return false;
}

} // namespace Tavrel
