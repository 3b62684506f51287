/*
 * Walks n upward from 0 and returns the first candidate the list lacks, so a number freed by a
 * deleted name is reused first.
 */
#include "app/settings/SignatureNames.h"

namespace Tavrel {

namespace {

constexpr int LastNumber = 1000;

} // namespace

QString SignatureNames::FreeName(const QStringList& names) {
    for (int n = 0; n <= LastNumber; ++n) {
        const QString name = QStringLiteral("Signature #") + QString::number(n);
        if (!names.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return {};
}

} // namespace Tavrel
