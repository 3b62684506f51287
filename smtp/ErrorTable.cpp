/*
 * Maps between the component's error codes, the socket error numbers they stand for and fixed
 * English texts, all held in one constant table that is searched from the start. CodeOfSocketError
 * turns a socket number into a code, and Text turns a code into its message. Both functions give
 * an empty result (0 or an empty string) when nothing matches.
 */
#include "smtp/ErrorTable.h"

#include <array>

namespace Qpx {

namespace {

// One row of the table: the code, the socket error number that maps onto it, and its message.
struct Entry {
    enuErrCode code;
    int socketError; // 0: set by the component itself
    const char* text;
};

// The count 52 has to be kept in step with the rows. One row too many fails to compile, and a
// count above the rows leaves value-initialized rows at the end. The rows follow the order of
// enuErrCode, one row for each enumerator.
constexpr std::array<Entry, 52> entries{{
    {qpxAbort, 11103, "The blocking operation was cancelled by user."},
    {qpxAddrInUse, 10048, "The specified address is in use when connect to the SMTP server."},
    {qpxAddrInvalid, 10049, "The address of SMTP server is invalid."},
    {qpxAuthFailed, 12012, "An invalid UserName or Password was specified."},
    {qpxBlocked, 12011, "The user thread is blocking in another method."},
    {qpxCompileErr, 12013, "An error occured while compiling."},
    {qpxConnect, 12014, "A connection already exists."},
    {qpxConnAborted, 10053, "The connection was aborted due to timeout or other reasons."},
    {qpxConnReject, 10061, "The connection was forcefully rejected."},
    {qpxConnReset, 10054, "The connection was reset by the SMTP server."},
    {qpxUnknownErr, 11100, "An unknown error occurred."},
    {qpxIOErr, 11102, "An error has occured while performing a File I/O operation."},
    {qpxFormatErr, 12015, "The server was unable to interpret the query."},
    {qpxHeader, 12101, "The header is not properly terminated."},
    {qpxSMTPSvrNotFound, 11001, "The SMTP host name could not be resolved."},
    {qpxHostUnreach, 10065, "The SMTP host is not found."},
    {qpxInvalidHTTPURL, 12005, "The URL is unspecified or invalid."},
    {qpxInvalidMailAddress, 12021, "The email address specified is invalid."},
    {qpxInvalidParamA, 12001, "The value of parameter A is invalid."},
    {qpxInvalidParamB, 12002, "The value of parameter B is invalid."},
    {qpxInvalidParamC, 12003, "The value of parameter C is invalid."},
    {qpxInvalidParamD, 12004, "The value of parameter D is invalid."},
    {qpxInvalidAttr, 12009, "Invalid property assignment."},
    {qpxNetworkDown, 10050, "The state of network is down."},
    {qpxNetReset, 10052,
     "The connection has been broken due to keep-alive activity detecting a failure."},
    {qpxNetUnreach, 10051, "The network is unreachable."},
    {qpxAccessDisallowed, 10013, "The user does not have the proper permissions."},
    {qpxNoBufferSpace, 10055, "No buffer space is available."},
    {qpxNoCertificate, 12020, "There was an error in creating credentials."},
    {qpxNoData, 11004,
     "The requested name is valid but there is no data record of requested type."},
    {qpxNoRecover, 11003, "A non-recoverable error occurred."},
    {qpxNoSecure, 12022, "The secure communications is not available on this machine."},
    {qpxNoConnected, 10057, "There is no connection."},
    {qpxNameNotFound, 12017, "The name referred to in the query does not exist."},
    {qpxTypeNotSuport, 12018, "The server does not support the request type of query."},
    {qpxInterNotInit, 10093, "The network interface can not be initialized."},
    {qpxOperReject, 12019, "The server rejected to perform the specified operation."},
    {qpxOptionNotSupported, 10042, "The specified socket option not supported."},
    {qpxProtErr, 11101, "An error has occured in the protocol."},
    {qpxServerErr, 12016, "There was a failure on the server."},
    {qpxS5AddrTypeNotSupport, 12038,
     "The SOCKS5 server reported that the address type is not supported."},
    {qpxS5AuthFailed, 12039,
     "The SOCKS5 server rejected the connection because authorization failed."},
    {qpxS5CmdNotSupport, 12037, "The SOCKS5 server reported that the command is not supported."},
    {qpxS5ConnReject, 12035, "The SOCKS5 server reported that the host connection was rejected."},
    {qpxS5HostUnreach, 12034, "The SOCKS5 server reported that the host was unreachable."},
    {qpxS5NetUnreach, 12033, "The SOCKS5 server reported that the network was unreachable."},
    {qpxS5NoRuleSet, 12032,
     "The SOCKS5 server reported that the connection was not allowed by the ruleset."},
    {qpxS5ServerErr, 12031, "The SOCKS5 server reported a general failure."},
    {qpxS5TTLExpired, 12036, "The SOCKS5 server reported that the TTL has expired."},
    {qpxTimeout, 10060, "The timeout error occurred for requested operation."},
    {qpxTryAgain, 11002, "The SMTP server can not be resolved."},
    {qpxConnectFirst, 0, "Before sending mail, must connect to the SMTP server first!"},
}};

} // namespace

// Scans the rows in order and returns the first match. Every nonzero socket number in the table
// appears only once, so the order of the rows does not change the result.
int ErrorTable::CodeOfSocketError(int number) {
    for (const Entry& entry : entries) {
        // The nonzero test keeps number 0 from matching qpxConnectFirst, which has no socket
        // number. For example, 10061 gives qpxConnReject (3008), while 0 finds no row.
        if (entry.socketError != 0 && entry.socketError == number)
            return entry.code;
    }
    // 0 is no enuErrCode value, so a caller can test the result against 0 to tell that the number
    // is not in the table.
    return 0;
}

// Scans the rows by code. The texts are plain ASCII, so reading them as Latin-1 keeps them
// unchanged. For example, Text(3051) gives the connect-first message, while Text(0) finds no row,
// since every code is at least 3000, and returns an empty string.
QString ErrorTable::Text(int code) {
    for (const Entry& entry : entries) {
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    }
    return {};
}

} // namespace Qpx
