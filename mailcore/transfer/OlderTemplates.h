#pragma once

#include <QString>
#include <QTemporaryDir>

namespace Mailcore {

class TreeCopier;

// A templates folder to import whose heads an older version wrote (its options file and its
// record say the one-time conversions never ran there): the heads are converted in a copy of
// their own, exactly as the data folder's own were, so each is converted once and its subject
// goes out as written.
class OlderTemplates {
public:
    // The folder to import from: source itself when its heads are in this version's form, else
    // the converted copy, which lives as long as this object. The empty text when the copy could
    // not be converted, or when whether it needs converting rests on a record that cannot be
    // read; the failure is noted in copier.
    QString Prepare(TreeCopier& copier, const QString& source, const QString& sourceOptions);

private:
    QTemporaryDir copy_;
};

} // namespace Mailcore
