#pragma once

#include <QString>

namespace Mailcore {

class TreeCopier;

// Brings an imported signs folder into the data folder's as templates come in: the local
// signatures stay, an imported one is added, or replaces the local one of its name with its text
// (or its link) and its line. A text file the imported list does not name is left out: it
// would only replace a local text under a name the list never gave it. Each signature's line and
// text change together (AtomicFileGroup), under the folder's lock its readers take too.
class SignaturesImport {
public:
    SignaturesImport(TreeCopier& copier, QString signsPath);

    void Run(const QString& source);

private:
    // One line of the imported list with its text, as one change of the folder.
    void ImportSignature(const QString& source, const QString& line);

    TreeCopier& copier_;
    QString path_;
};

} // namespace Mailcore
