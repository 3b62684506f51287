#pragma once

#include <QList>
#include <QString>

namespace Platform {

// The character sets the platform offers for messages, in place of a system MIME database.
// Every charset name here is one the ICU converters know.
struct Codepage {
    int Number;
    QString BodyCharset;
    QString Description;
};

const QList<Codepage>& CodepageTable();

} // namespace Platform
