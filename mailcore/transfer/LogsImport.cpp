#include "mailcore/transfer/LogsImport.h"

#include "foundation/LineFile.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/transfer/TreeCopier.h"

#include <QDir>

#include <algorithm>

#include <utility>

namespace Mailcore {

namespace {

QList<QStringList> Blocks(const QStringList& lines) {
    const QString separator = SendLog::Separator();
    QList<QStringList> blocks;
    for (const QString& line : lines) {
        if (blocks.isEmpty() || line == separator)
            blocks.append(QStringList());
        blocks.last() << line;
    }
    return blocks;
}

// The shorter block is where the longer one began: an export taken while a block was written,
// or lines logged after it since. A lone separator (a run stopped right after writing it) says
// nothing of the run that follows it, so it is a block of its own, the same only as itself.
bool SameStart(const QStringList& one, const QStringList& other) {
    const qsizetype size = std::min(one.size(), other.size());
    if (size == 1 && one.size() != other.size() && one.first() == SendLog::Separator())
        return false;
    return std::equal(one.cbegin(), one.cbegin() + size, other.cbegin());
}

qsizetype Find(const QList<QStringList>& blocks, const QStringList& block, qsizetype from) {
    for (qsizetype i = from; i < blocks.size(); ++i)
        if (SameStart(blocks[i], block))
            return i;
    return -1;
}

} // namespace

LogsImport::LogsImport(TreeCopier& copier, QString logsPath)
    : copier_(copier), path_(std::move(logsPath)) {}

void LogsImport::Run(const QString& source) {
    if (!copier_.MakeFolder(path_))
        return;
    QSet<QString> merged;
    const QFileInfoList files = QDir(source).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        if (copier_.Stopping())
            return;
        merged << file.filePath();
        MergeLog(file.filePath(), path_ + u'/' + file.fileName());
    }
    copier_.MergeFolder(source, path_, merged); // anything else as in any folder
}

void LogsImport::MergeLog(const QString& from, const QString& target) {
    QByteArray bytes;
    // Merged whole in memory, so held to a record's size: a huge or endless file is refused.
    if (!copier_.ReadFile(from, bytes, TreeCopier::Kind::Record))
        return;
    const auto text = Fundal::LineFile::Decode(from, bytes);
    if (!text) {
        copier_.Fail(from);
        return;
    }
    const QStringList imported = Fundal::LineFile::Split(*text);
    // Under the folder's lock, as every append: a line logged meanwhile is kept.
    const bool written = Fundal::LineFile::Edit(
        target,
        [&](QStringList& lines, qint32) {
            lines = Merged(lines, imported);
            return true;
        },
        true);
    if (!written)
        copier_.Fail(target);
}

QStringList LogsImport::Merged(const QStringList& local, const QStringList& imported) {
    QList<QStringList> blocks = Blocks(local);
    qsizetype next = 0; // where a block not here goes
    for (const QStringList& block : Blocks(imported)) {
        qsizetype at = Find(blocks, block, next);
        if (at >= 0)
            next = at + 1;
        else
            at = Find(blocks, block, 0);
        if (at < 0)
            blocks.insert(next++, block);
        else if (block.size() > blocks[at].size())
            blocks[at] = block; // the lines here are where it begins
    }
    QStringList lines;
    for (const QStringList& block : std::as_const(blocks))
        lines << block;
    return lines;
}

} // namespace Mailcore
