/*
 * Turns an OpenSSL certificate check error code into a short reason for the user, grouping related
 * codes under one wording.
 */
#include "platform/securesocket/VerifyReason.h"

#include <openssl/x509_vfy.h>

namespace Platform {

QString VerifyReason(int error) {
    switch (error) {
    // A name and an address that fail to match get the same reason.
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("host name mismatch");
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("certificate expired");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("certificate not yet valid");
    case X509_V_ERR_CERT_REVOKED:
        return QStringLiteral("certificate revoked");
    // Each of these codes means the chain led to no trusted certificate, so all get the one
    // reason.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return QStringLiteral("certificate not trusted");
    // Any other code takes OpenSSL's own text, read as Latin-1.
    default:
        return QString::fromLatin1(X509_verify_cert_error_string(error));
    }
}

} // namespace Platform
