#pragma once

#include <QString>
#include <QStringList>

namespace Tavrel {

// Sends that were given but had not begun when the program ended (still waiting for the rich
// body): each is written into the month's send log as not sent, and kept for the next start,
// which tells the user once.
class DroppedSends {
public:
    // The log's lines naming a message: its subject and recipients.
    static QString Describe(const QString& subject, const QString& to);

    // Writes sends (as Describe gives them) into the log and keeps the notice; false when
    // either could not be written.
    static bool Record(const QStringList& sends);

    // The notice an earlier run kept, gone once taken; empty when there is none.
    static QString TakeNotice();

    // The log's and the notice's reason.
    static QString Reason();

private:
    static QString NoticeFile();
};

} // namespace Tavrel
