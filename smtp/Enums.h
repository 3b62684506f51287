/*
 * Declares the component's enumerations and registers each one with Qt's meta-object system, so
 * that their names and values can be looked up at run time.
 */
#pragma once

#include <QObject>

namespace Qpx {
// Q_NAMESPACE has to stand before the Q_ENUM_NS uses in this namespace, and the header must go
// through moc for the registration to exist.
Q_NAMESPACE

enum enuProtocol { qpxNone = 0, qpxSSL = 1, qpxTLS = 2 };
Q_ENUM_NS(enuProtocol)

enum enuState { qpxClosed = 0, qpxConnecting = 1, qpxConnected = 2, qpxClosing = 3 };
Q_ENUM_NS(enuState)

enum enuProxyType { qpxSocks5 = 1 };
// qpxSocks5 is the only proxy type and is valued 1; no member is 0.
Q_ENUM_NS(enuProxyType)

enum enuMsgType { qpxText = 1, qpxHTML = 2 };
Q_ENUM_NS(enuMsgType)

enum enuErrCode {
    qpxAbort = 3000,
    qpxAddrInUse = 3001,
    qpxAddrInvalid = 3002,
    qpxAuthFailed = 3003,
    qpxBlocked = 3004,
    qpxCompileErr = 3005,
    qpxConnect = 3006,
    qpxConnAborted = 3007,
    qpxConnReject = 3008,
    qpxConnReset = 3009,
    qpxUnknownErr = 3010,
    qpxIOErr = 3011,
    qpxFormatErr = 3012,
    qpxHeader = 3013,
    qpxSMTPSvrNotFound = 3014,
    qpxHostUnreach = 3015,
    qpxInvalidHTTPURL = 3016,
    qpxInvalidMailAddress = 3017,
    qpxInvalidParamA = 3018,
    qpxInvalidParamB = 3019,
    qpxInvalidParamC = 3020,
    qpxInvalidParamD = 3021,
    qpxInvalidAttr = 3022,
    qpxNetworkDown = 3023,
    qpxNetReset = 3024,
    qpxNetUnreach = 3025,
    qpxAccessDisallowed = 3026,
    qpxNoBufferSpace = 3027,
    qpxNoCertificate = 3028,
    qpxNoData = 3029,
    qpxNoRecover = 3030,
    qpxNoSecure = 3031,
    qpxNoConnected = 3032,
    qpxNameNotFound = 3033,
    qpxTypeNotSuport = 3034,
    qpxInterNotInit = 3035,
    qpxOperReject = 3036,
    qpxOptionNotSupported = 3037,
    qpxProtErr = 3038,
    qpxServerErr = 3039,
    qpxS5AddrTypeNotSupport = 3040,
    qpxS5AuthFailed = 3041,
    qpxS5CmdNotSupport = 3042,
    qpxS5ConnReject = 3043,
    qpxS5HostUnreach = 3044,
    qpxS5NetUnreach = 3045,
    qpxS5NoRuleSet = 3046,
    qpxS5ServerErr = 3047,
    qpxS5TTLExpired = 3048,
    qpxTimeout = 3049,
    qpxTryAgain = 3050,
    qpxConnectFirst = 3051,
};
Q_ENUM_NS(enuErrCode)

} // namespace Qpx
