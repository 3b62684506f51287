#include "foundation/Base64.h"

namespace Fundal {

QString Base64::Encode(const QString&, const QString&) const {
    return {};
}

QString Base64::EncodeFile(const QString&) const {
    return {};
}

QString Base64::Decode(const QString&, const QString&) const {
    return {};
}

ErrorInfo Base64::DecodeToFile(const QString&, const QString&) const {
    return {};
}

} // namespace Fundal
