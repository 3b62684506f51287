#pragma once

#include <QString>
#include <QStringList>

namespace Tavrel {

// The name Add gives a new signature: "Signature #n" with the smallest free n from 0 to 1000,
// names compared without regard to case; empty when all are taken.
class SignatureNames {
public:
    static QString FreeName(const QStringList& names);
};

} // namespace Tavrel
