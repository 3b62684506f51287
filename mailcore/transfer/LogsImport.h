#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace Mailcore {

class TreeCopier;

// Brings an imported logs folder into the data folder's without losing a line written here: each
// month's imported log is merged into the local one, never put in its place.
class LogsImport {
public:
    LogsImport(TreeCopier& copier, QString logsPath);

    void Run(const QString& source);

    // The local lines with the imported ones added. A log is merged by its blocks (a separator
    // line and what follows it up to the next one), so a block already here is not added twice
    // and a new one is never cut into lines that happen to stand here too. Two blocks of which
    // one is where the other begins are one block, the longer. The imported blocks keep their
    // order; one not here goes after the last block both logs hold (an export is older than
    // what was logged since), at the start when there is none.
    static QStringList Merged(const QStringList& local, const QStringList& imported);

private:
    void MergeLog(const QString& from, const QString& target);

    TreeCopier& copier_;
    QString path_;
};

} // namespace Mailcore
