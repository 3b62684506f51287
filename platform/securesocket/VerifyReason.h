#pragma once

#include <QString>

namespace Platform {

// The short reason shown for an OpenSSL certificate check error (X509_V_ERR_...).
QString VerifyReason(int verifyError);

} // namespace Platform
