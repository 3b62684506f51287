// Sends one stored template of the user's data folder with the send procedure, as the main
// program's File > Send would, and prints what the user would see.
//
//   send_driver TEMPLATE [--mode M|A] [--cancel-at TURN]
//
// Prints "RESULT <outcome> <sent>/<total>" last; exits 0 when the run sent everything.
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/sending/SendProcedure.h"
#include "mailcore/services/TemplateReader.h"
#include "tests/driver/ConsoleHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using Mailcore::SendProcedure;

namespace {

// Maps each outcome to the name printed on the RESULT line; "?" covers any value outside the
// listed cases.
const char* OutcomeName(SendProcedure::Outcome outcome) {
    switch (outcome) {
    case SendProcedure::Outcome::OtherRun:
        return "OtherRun";
    case SendProcedure::Outcome::Refused:
        return "Refused";
    case SendProcedure::Outcome::ConnectFailed:
        return "ConnectFailed";
    case SendProcedure::Outcome::AttachmentFailed:
        return "AttachmentFailed";
    case SendProcedure::Outcome::Sent:
        return "Sent";
    case SendProcedure::Outcome::NotSent:
        return "NotSent";
    case SendProcedure::Outcome::Stopped:
        return "Stopped";
    case SendProcedure::Outcome::WriteFailed:
        return "WriteFailed";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("template"), QStringLiteral("template name"));
    // --mode defaults to M and --cancel-at to 0, which never cancels.
    parser.addOption({QStringLiteral("mode"), QStringLiteral("M or A"), QStringLiteral("mode"),
                      QStringLiteral("M")});
    parser.addOption({QStringLiteral("cancel-at"), QStringLiteral("one-by-one turn"),
                      QStringLiteral("turn"), QStringLiteral("0")});
    parser.process(app);
    // Anything but exactly one template name prints help and exits 2; a failed folder set-up exits
    // 3, a missing template 4, and any outcome but Sent 1.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    if (!Mailcore::DataFolders::InitDataFolders())
        return 3;
    // Options are loaded before the template is read and sent.
    Mailcore::Options::Shared().LoadAtStartup();
    const Mailcore::TemplateData data =
        Mailcore::TemplateReader(Mailcore::DataFolders::Paths().psTemplatesPath)
            .Read(parser.positionalArguments().constFirst());
    if (!data.Exists)
        return 4;
    const Mailcore::MessageFields fields = Mailcore::MessageFields::FromTemplate(data);
    // The host keeps a reference to fields, which is declared first and so outlives it; a
    // non-numeric --cancel-at becomes 0, so no cancel.
    ConsoleHost host(fields, parser.value(QStringLiteral("mode")),
                     parser.value(QStringLiteral("cancel-at")).toInt());
    SendProcedure procedure(host);
    const SendProcedure::Result result = procedure.Run(fields);
    // Printed after everything the run itself printed, for example "RESULT Sent 1/1".
    QTextStream(stdout) << "RESULT " << OutcomeName(result.outcome) << ' ' << result.sent << '/'
                        << result.total << '\n';
    return result.outcome == SendProcedure::Outcome::Sent ? 0 : 1;
}
