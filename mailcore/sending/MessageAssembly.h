#pragma once

#include "mailcore/sending/MessageFields.h"
#include "mailcore/sending/SendLog.h"

#include <QDateTime>

namespace Qpx {
class Contact;
class Contacts;
class Message;
} // namespace Qpx

namespace Mailcore {

// Fills a send's message from the fields, writing each part to the run's log as it sets it.
class MessageAssembly {
public:
    // A name, a space and the address in <> give both; anything else is the address alone.
    static void FillContact(Qpx::Contact& contact, const QString& text);
    // The contact of the text added to the list, held as the list's text.
    static void AddContact(Qpx::Contacts& list, QStringView text);
    // "Sun, 7 Mar 2010 14:03:09": English names, no time zone.
    static QString DateText(const QDateTime& when);
    // The local offset at that moment, "+0100": a Date header needs its zone.
    static QString ZoneText(const QDateTime& when);

    // Mode "A" marks the block as an automatic send.
    static void Assemble(Qpx::Message& msg, const MessageFields& fields, const QString& accountLine,
                         const QString& mode, const SendLog& log);
};

} // namespace Mailcore
