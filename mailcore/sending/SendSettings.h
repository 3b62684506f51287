#pragma once

#include <QString>

namespace Mailcore {

// The options a send reads: the proxy at the start and again before each one-by-one message,
// the pause before each one-by-one message.
struct SendSettings {
    static constexpr int MaxPauseSeconds = 300;

    QString ProxyUse;    // [Proxy Server] "Use": "True" turns the proxy on, exactly
    QString ProxyLine;   // [Proxy Server] "Default": the default proxy's record line
    QString OboInterval; // [Other] "OBO Interval": whole seconds
    // Why the options file could not be read, naming it: the options, the proxy among them,
    // are then unknown and nothing is sent. Empty when they were read.
    QString Unread = {};

    // The proxy line handed to a connection: empty unless proxy use is exactly "True".
    QString ActiveProxyLine() const;
    // The pause in whole seconds, 0 to 300; a text that is no whole number counts as 0.
    int PauseSeconds() const;

    // The main program's loaded option arrays.
    static SendSettings FromOptions();
    // The options file read afresh, as the scheduler reads it at each run.
    static SendSettings FromFile();
};

} // namespace Mailcore
