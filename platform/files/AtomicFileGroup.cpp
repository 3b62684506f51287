#include "platform/files/AtomicFileGroup.h"

#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FolderLock.h"
#include "platform/files/StagedFile.h"
#include "platform/files/StoredFile.h"
#include "platform/files/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform {

// The journal, one step a line, its fields separated by Tab and percent-encoded:
//   R staged target old   the staged file takes the target's place; old is the target's second
//                         name, empty when there was no target
//   D target old          the target goes; old is its second name
//   M from to             from takes the name to, which is free
//   L file old new        the file's lines equal to old become new; always last, done again
//                         by a recovery and never undone (a group is undone only when a step
//                         failed, and this last one then was not done)
// A first line "U" marks a journal being undone. A journal written before steps could be undone
// has no "old" fields; it can only be completed.

namespace {

constexpr char UndoMark[] = "U";

QString stagePrefix() {
    return QLatin1String(AtomicFileGroup::StagePrefix);
}

// A name may lead out of the folder ("../queues.dll").
QByteArray native(const QString& folder, const QString& name) {
    return QFile::encodeName(QDir::cleanPath(folder + u'/' + name));
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

QString encoded(const QString& name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString decoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toLatin1());
}

bool renamed(const QByteArray& from, const QByteArray& to) {
    if (WriteFaults::NextStepFails(from, to)) {
        errno = EIO;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

bool removed(const QByteArray& path) {
    if (WriteFaults::NextStepFails(path)) {
        errno = EIO;
        return false;
    }
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
}

bool replaceLine(const QString& file, const QString& oldLine, const QString& newLine);

// One journal line, its names decoded and made paths of the folder.
struct Line {
    QString kind;
    QList<QByteArray> paths;
    QStringList texts; // the fields decoded
    bool undoable = false;

    Line(const QString& folder, const QString& text) {
        const QStringList fields = text.split(u'\t');
        kind = fields.first();
        for (const QString& field : fields.mid(1)) {
            texts << decoded(field);
            paths << (field.isEmpty() ? QByteArray() : native(folder, texts.last()));
        }
        undoable = kind == u"M" || kind == u"L" || (kind == u"R" && paths.size() == 3) ||
                   (kind == u"D" && paths.size() == 2);
    }
    QByteArray path(int i) const { return paths.value(i); }
    // The file the step is about, for a report.
    QString target() const { return QFile::decodeName(kind == u"R" ? path(1) : path(0)); }

    // Done again after a crash, a step changes nothing more.
    bool Do() const {
        if (kind == u"R")
            return !exists(path(0)) || renamed(path(0), path(1));
        if (kind == u"D")
            return !exists(path(0)) || removed(path(0));
        if (kind == u"M") {
            if (!exists(path(0)))
                return true;
            if (exists(path(1))) {
                errno = EEXIST;
                return false;
            }
            return renamed(path(0), path(1));
        }
        if (kind == u"L")
            return replaceLine(QFile::decodeName(path(0)), texts.value(1), texts.value(2));
        return true;
    }

    // Undone again after a crash, or undone before it was done, a step changes nothing more:
    // a step never done touches nothing (its target may be one that cannot be replaced), and
    // the second names left go with the staged files.
    bool Undo() const {
        if (kind == u"R" && exists(path(0))) // the staged file never took the target's place
            return true;
        if (kind == u"R" && path(2).isEmpty()) // a new file: gone
            return removed(path(1));
        if (kind == u"R")
            return !exists(path(2)) || renamed(path(2), path(1));
        if (kind == u"D")
            return exists(path(0)) || !exists(path(1)) || renamed(path(1), path(0));
        if (kind == u"M")
            return exists(path(0)) || !exists(path(1)) || renamed(path(1), path(0));
        return true;
    }
};

void removeStaged(const QString& folder) {
    // Picked by prefix: a wildcard filter would compile a regular expression.
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(stagePrefix()))
            ::unlink(native(folder, name).constData());
}

bool anyStaged(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString& name) { return name.startsWith(stagePrefix()); });
}

// The file's bytes, nothing for a missing one; false for one that cannot be read.
bool current(const QString& path, std::optional<QByteArray>& bytes) {
    auto read = StoredFile::Read(path, StoredFile::Kind::Content);
    if (read.Ok())
        bytes = std::move(read.bytes);
    return read.Ok() || read.status == StoredFile::Status::Missing;
}

// Under the file's folder's lock, on the file as it stands: done again, it changes nothing more.
bool replaceLine(const QString& file, const QString& oldLine, const QString& newLine) {
    const FolderLock lock(QFileInfo(file).absolutePath());
    std::optional<QByteArray> bytes;
    if (!lock.IsHeld() || !current(file, bytes))
        return false;
    if (!bytes)
        return true;
    const QByteArray from = Ansi::Encode(oldLine);
    const QByteArray to = Ansi::Encode(newLine);
    QList<QByteArray> lines =
        QByteArray(*bytes).replace("\r\n", "\n").replace('\r', '\n').split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const qsizetype first = lines.indexOf(from);
    if (first < 0)
        return true;
    lines.removeAll(from);
    if (!to.isEmpty() && !lines.contains(to))
        lines.insert(std::min(first, lines.size()), to);
    QByteArray text;
    for (const QByteArray& line : std::as_const(lines))
        text += line + "\r\n";
    return AtomicFile::Replace(file, text);
}

// A second name for a file a step replaces or removes, so an undo can bring it back: a hard
// link, or where the file system has none, a copy. The name, or nothing.
std::optional<QString> keepOld(const QString& folder, const QString& name) {
    const QByteArray target = native(folder, name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString old =
            stagePrefix() + u"old-" + QString::number(QRandomGenerator::global()->generate(), 36);
        if (::link(target.constData(), native(folder, old).constData()) == 0)
            return old;
        if (errno != EEXIST)
            break;
    }
    std::optional<QByteArray> bytes;
    const QString path = QFile::decodeName(target);
    if (!current(path, bytes) || !bytes)
        return std::nullopt;
    auto copy = StagedFile::Write(path, stagePrefix(), *bytes, AtomicFile::NewFileMode::Default);
    return copy ? std::optional(copy->Keep()) : std::nullopt;
}

// How a folder's journal ended.
struct Settled {
    bool clear = false;            // no journal left: its group is done or undone
    std::optional<QString> failed; // the file of a step that could not be done
};

// Undoes lines from the last to the first; the journal and the staged files go once all are.
Settled undo(const QString& folder, const QList<Line>& lines, Settled settled) {
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (!line->Undo()) {
            settled.failed = settled.failed.value_or(line->target());
            return settled;
        }
    ::unlink(native(folder, QLatin1String(AtomicFileGroup::JournalName)).constData());
    AtomicFile::SyncFolder(folder);
    removeStaged(folder);
    settled.clear = true;
    return settled;
}

// With the folder's lock held: the journal's group completed or, when a step cannot be done,
// undone; then the journal and the staged files go.
Settled settle(const QString& folder) {
    const QString journal = folder + u'/' + QLatin1String(AtomicFileGroup::JournalName);
    const auto read = StoredFile::Read(journal, StoredFile::Kind::Record);
    if (read.status == StoredFile::Status::Missing) {
        removeStaged(folder);
        return {true, std::nullopt};
    }
    if (!read.Ok())
        return {false, journal};
    const QByteArray& bytes = read.bytes;
    QStringList texts = QString::fromLatin1(bytes).split(u'\n', Qt::SkipEmptyParts);
    const bool undoing = !texts.isEmpty() && texts.first() == QLatin1String(UndoMark);
    if (undoing)
        texts.removeFirst();
    QList<Line> lines;
    for (const QString& text : texts)
        lines.append(Line(folder, text));
    if (undoing)
        return undo(folder, lines, {});
    for (const Line& line : lines) {
        if (line.Do())
            continue;
        const Settled failed{false, line.target()};
        const bool undoable =
            std::all_of(lines.cbegin(), lines.cend(), [](const Line& l) { return l.undoable; });
        // Marked first, so a crash while undoing goes on undoing.
        if (!undoable || !AtomicFile::Replace(journal, UndoMark + ('\n' + bytes)))
            return failed;
        return undo(folder, lines, failed);
    }
    ::unlink(native(folder, QLatin1String(AtomicFileGroup::JournalName)).constData());
    AtomicFile::SyncFolder(folder);
    removeStaged(folder);
    return {true, std::nullopt};
}

} // namespace

AtomicFileGroup::AtomicFileGroup(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

void AtomicFileGroup::Replace(const QString& fileName, const QByteArray& bytes) {
    Update(fileName, [bytes](const std::optional<QByteArray>&) { return bytes; });
}

void AtomicFileGroup::Update(const QString& fileName, const AtomicFile::Edit& edit) {
    steps_.append({'R', fileName, {}, edit});
}

void AtomicFileGroup::Remove(const QString& fileName) {
    steps_.append({'D', fileName, {}, {}});
}

void AtomicFileGroup::Move(const QString& fromName, const QString& toName) {
    steps_.append({'M', fromName, toName, {}});
}

void AtomicFileGroup::ReplaceLine(const QString& fileName, const QString& oldLine,
                                  const QString& newLine) {
    steps_.append({'L', fileName, oldLine, {}, newLine});
}

std::optional<QString> AtomicFileGroup::Commit() const {
    if (steps_.isEmpty())
        return std::nullopt;
    const QString firstPath = folder_ + u'/' + steps_.first().Name;
    const FolderLock lock(folder_);
    if (!lock.IsHeld())
        return firstPath;
    if (const Settled earlier = settle(folder_); !earlier.clear)
        return earlier.failed.value_or(firstPath);
    // A line file outside the folder is edited under its own folder's lock too, as its other
    // writers edit it.
    std::vector<std::unique_ptr<FolderLock>> outside;
    for (const Step& step : steps_) {
        const QString folder = QFileInfo(QFile::decodeName(native(folder_, step.Name))).path();
        if (step.Kind != 'L' || folder == folder_ || !QFileInfo(folder).isDir())
            continue;
        outside.push_back(std::make_unique<FolderLock>(folder));
        if (!outside.back()->IsHeld())
            return QFile::decodeName(native(folder_, step.Name));
    }
    QStringList journal;
    QStringList lineSteps;          // after every other step
    std::vector<StagedFile> staged; // removed again unless the journal comes to name them
    std::optional<QString> failed;
    for (const Step& step : steps_) {
        const QString path = QFile::decodeName(native(folder_, step.Name));
        const bool present = exists(native(folder_, step.Name));
        std::optional<QString> old;
        const bool kept = step.Kind == 'R' || step.Kind == 'D';
        if (kept && present && !(old = keepOld(folder_, step.Name))) {
            failed = path;
            break;
        }
        if (step.Kind == 'R') {
            std::optional<QByteArray> now;
            const auto next = current(path, now) ? step.Edit(now) : std::nullopt;
            auto file = next ? StagedFile::Write(path, stagePrefix(), *next,
                                                 AtomicFile::NewFileMode::Default)
                             : std::nullopt;
            if (!file) {
                failed = path;
                break;
            }
            journal << QStringLiteral("R\t%1\t%2\t%3")
                           .arg(encoded(file->FileName()), encoded(step.Name),
                                encoded(old.value_or(QString())));
            staged.push_back(std::move(*file));
        } else if (step.Kind == 'D') {
            if (present)
                journal << QStringLiteral("D\t%1\t%2").arg(encoded(step.Name), encoded(*old));
        } else if (step.Kind == 'L') {
            std::optional<QByteArray> now; // read now, so that a file that cannot be is told
            if (!current(path, now)) {
                failed = path;
                break;
            }
            lineSteps << QStringLiteral("L\t%1\t%2\t%3")
                             .arg(encoded(step.Name), encoded(step.Other), encoded(step.Line));
        } else if (present) {
            if (exists(native(folder_, step.Other))) {
                failed = QFile::decodeName(native(folder_, step.Other));
                break;
            }
            journal << QStringLiteral("M\t%1\t%2").arg(encoded(step.Name), encoded(step.Other));
        }
    }
    journal << lineSteps;
    const QString journalFile = folder_ + u'/' + QLatin1String(JournalName);
    if (!failed && !AtomicFile::Replace(journalFile, journal.join(u'\n').toLatin1()))
        failed = firstPath;
    if (failed) {
        removeStaged(folder_);
        return failed;
    }
    for (StagedFile& file : staged)
        file.Keep();
    // From here on what a crash leaves undone, Recover completes.
    return settle(folder_).failed;
}

void AtomicFileGroup::Recover(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!exists(native(clean, QLatin1String(JournalName))) && !anyStaged(clean))
        return;
    // Created if need be: a lock that only seems held could let this remove a writer's new files.
    const FolderLock lock(clean);
    if (lock.IsHeld())
        settle(clean);
}

} // namespace Platform
