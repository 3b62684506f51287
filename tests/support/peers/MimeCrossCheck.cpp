/*
 * Reads one message file with three outside programs and reports the first point where one fails
 * or they disagree. Read runs the Python strict reader, keeps its JSON as Message and its leaf
 * parts as Parts, then has ripMIME unpack the same file into a temporary folder. disagreement
 * compares the two readers' parts by position for count, type, decoded bytes and name. Only when
 * they agree does muttDisagreement pipe the message through mutt on a pseudo-terminal and look for
 * the subject and each text part in what it shows. Every program runs through run, and describe
 * turns a failed run into the Error text.
 */
#include "tests/support/peers/MimeCrossCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace Peers {

namespace {

// A reader still running after a minute is killed and reported as not finished.
constexpr int ReaderDeadlineMs = 60000;

// exitCode stays -1 unless the program exited normally.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// QProcess reports finished as false both on a timeout and when the program could not be started,
// so both read as "did not finish".
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    result.finished = process.waitForFinished(ReaderDeadlineMs);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// For example, ripMIME exiting with 2 gives "ripMIME failed (exit 2): " followed by its trimmed
// standard error.
QString describe(const QString& reader, const Run& r) {
    return QStringLiteral("%1 %2 (exit %3): %4")
        .arg(reader, r.finished ? QStringLiteral("failed") : QStringLiteral("did not finish"))
        .arg(r.exitCode)
        .arg(QString::fromUtf8(r.err.trimmed()));
}

struct Unpacked {
    QString contentType;
    QString file;
};

// ripMIME's report, one line per part: "Decoding content-type=TYPE filename=NAME".
QList<Unpacked> unpackedParts(const QByteArray& report) {
    // Multiline mode lets ^ and $ match at each report line. Types are lower-cased and multipart
    // containers are dropped, so the list holds only leaf parts in ripMIME's order, as the strict
    // reader's Parts do.
    static const QRegularExpression line(
        QStringLiteral("^Decoding content-type=(\\S*) filename=(.*)$"),
        QRegularExpression::MultilineOption);
    QList<Unpacked> parts;
    for (auto it = line.globalMatch(QString::fromUtf8(report)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).startsWith(u"multipart/", Qt::CaseInsensitive))
            parts.append({match.captured(1).toLower(), match.captured(2)});
    }
    return parts;
}

// Gives the hex digest, or an empty string when the file cannot be opened or fully read.
QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? QString::fromLatin1(hash.result().toHex()) : QString();
}

// Python strips blanks around a name; ripMIME keeps them, and keeps at most 128 bytes of it.
bool sameName(const QString& strict, const QString& unpacked) {
    // Only the last path piece of the strict name counts, so "a/report.pdf" matches a saved "
    // report.pdf " once trimmed. A saved name of 128 bytes or more matches any strict name that
    // begins with it.
    constexpr qsizetype RipMimeNameBytes = 128;
    const QByteArray expected = QFileInfo(strict).fileName().toUtf8();
    const QByteArray saved = unpacked.trimmed().toUtf8();
    return saved == expected || (saved.size() >= RipMimeNameBytes && expected.startsWith(saved));
}

// Returns the first difference as text, or an empty string when none is found. The count check
// comes first, which keeps unpacked[i] in range below.
QString disagreement(const QList<QJsonObject>& strict, const QList<Unpacked>& unpacked,
                     const QString& folder) {
    if (strict.size() != unpacked.size())
        return QStringLiteral("the strict reader found %1 parts, ripMIME %2")
            .arg(strict.size())
            .arg(unpacked.size());
    // Every strict file name, so that a name carried by several parts can be told apart.
    QStringList names;
    for (const QJsonObject& part : strict)
        names << part[u"filename"].toString();
    for (qsizetype i = 0; i < strict.size(); ++i) {
        const QJsonObject& part = strict[i];
        const QString where = QStringLiteral("part %1 (%2)").arg(i).arg(unpacked[i].file);
        if (part[u"content_type"].toString() != unpacked[i].contentType)
            return where + u": type " + part[u"content_type"].toString() + u" against " +
                   unpacked[i].contentType;
        // ripMIME's saved file must hash to the strict reader's digest of the decoded payload.
        if (sha256Of(QDir(folder).filePath(unpacked[i].file)) != part[u"sha256"].toString())
            return where + u": the readers decoded different bytes";
        const QString name = part[u"filename"].toString();
        // Only a non-empty name carried by exactly one strict part is compared with ripMIME's
        // saved file name.
        if (!name.isEmpty() && names.count(name) == 1 && !sameName(name, unpacked[i].file))
            return where + u": named " + name + u" by the strict reader";
    }
    return {};
}

// Wraps the text in single quotes for a shell and turns each quote inside into '\'' so that it's
// becomes 'it'\''s'.
QString shellQuoted(const QString& text) {
    return u'\'' + QString(text).replace(u"'"_qs, u"'\\''"_qs) + u'\'';
}

// What mutt shows of the message: its headers and text parts, decoded into UTF-8 as a reader
// sees them (a byte its converter refuses shows as "?"). mutt reads only from a terminal, so
// it runs under script(1) and pipes the message to a file; folded header lines are unfolded.
std::optional<QString> shownByMutt(const QString& file, QString& error) {
    QFile message(file);
    QTemporaryDir folder;
    if (!message.open(QIODevice::ReadOnly) || !folder.isValid()) {
        error = QStringLiteral("no message or folder for mutt");
        return std::nullopt;
    }
    // All three files live in one temporary folder, which is removed when the function returns.
    const QString mbox = folder.filePath(u"mbox"_qs);
    const QString shown = folder.filePath(u"shown"_qs);
    const QString rc = folder.filePath(u"muttrc"_qs);
    QFile box(mbox);
    QFile settings(rc);
    // The message goes into an mbox behind a From_ separator line, with its CRLF line ends made
    // LF. The muttrc asks for UTF-8, decoding on pipe and no key waits, and pushes keys that pipe
    // the message into shown and then quit.
    if (!box.open(QIODevice::WriteOnly) || !settings.open(QIODevice::WriteOnly) ||
        box.write("From corvimo@example.org Thu Jan  1 00:00:00 2026\n" +
                  message.readAll().replace("\r\n", "\n") + "\n") < 0 ||
        settings.write(u"set charset=utf-8\nset pipe_decode=yes\nset wait_key=no\n"
                       u"set folder=%1\npush \"<pipe-message>cat > %2<enter><quit>\"\n"_qs
                           .arg(shellQuoted(folder.path()), shellQuoted(shown))
                           .toUtf8()) < 0) {
        error = QStringLiteral("cannot write mutt's files");
        return std::nullopt;
    }
    box.close();
    settings.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // mutt needs a terminal type to draw its screen under script.
    environment.insert(u"TERM"_qs, u"xterm"_qs);
    // script -q -e -c runs mutt on a pseudo-terminal, sends the screen output to /dev/null and
    // returns mutt's exit code. mutt skips the system configuration (-n), reads only this muttrc
    // (-F) and opens the mbox read-only (-R).
    const Run mutt =
        run(u"script"_qs,
            {u"-q"_qs, u"-e"_qs, u"-c"_qs,
             u"mutt -n -F %1 -R -f %2"_qs.arg(shellQuoted(rc), shellQuoted(mbox)), u"/dev/null"_qs},
            environment);
    QFile out(shown);
    if (!mutt.finished || mutt.exitCode != 0 || !out.open(QIODevice::ReadOnly)) {
        error = describe(u"mutt"_qs, mutt);
        return std::nullopt;
    }
    // Only the header block before the first blank line is unfolded, so "Subject: a\n b" becomes
    // "Subject: a b", while body lines starting with a blank stay as they are.
    static const QRegularExpression fold(QStringLiteral("\n(?=[ \t])"));
    const QString text = QString::fromUtf8(out.readAll());
    const qsizetype body = text.indexOf(u"\n\n"_qs);
    return text.left(body).replace(fold, QString()) + text.mid(body);
}

// mutt shows the subject and every text part as the strict reader decoded them.
QString muttDisagreement(const QString& file, const MimeCrossCheck& read) {
    QString error;
    const std::optional<QString> shown = shownByMutt(file, error);
    if (!shown)
        return error;
    // The subject must appear as a whole header line; an empty strict subject is not checked.
    const QString subject = read.Message[u"headers"][u"subject"].toString();
    if (!subject.isEmpty() && !shown->contains(u"\nSubject: " + subject + u'\n'))
        return u"mutt shows another subject than " + subject;
    for (const QJsonObject& part : read.Parts) {
        // Text is compared with LF line ends and must appear verbatim; on a miss, the last 300
        // characters of mutt's output go into the message.
        const QString text = part[u"text"].toString().replace(u"\r\n"_qs, u"\n"_qs);
        if (!text.isEmpty() && !shown->contains(text))
            return u"mutt shows the " + part[u"content_type"].toString() + u" part otherwise: " +
                   shown->right(300);
    }
    return {};
}

} // namespace

// Stops at the first failure or disagreement, so Error names one problem. Message and Parts stay
// filled from the strict reader even when a later step fails.
MimeCrossCheck MimeCrossCheck::Read(const QString& file) {
    MimeCrossCheck read;
    const Run strict = run(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral(CORVIMO_PEERS_DIR "/mime_strict.py"), file});
    if (!strict.finished || strict.exitCode != 0) {
        read.Error = describe(QStringLiteral("the strict reader"), strict);
        return read;
    }
    QJsonParseError parseError;
    // JSON that parses but is not an object leaves Message empty without a parse error.
    read.Message = QJsonDocument::fromJson(strict.out, &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        read.Error = u"the strict reader's output: " + parseError.errorString();
        return read;
    }
    for (const QJsonValue& part : read.Message[u"parts"].toArray())
        read.Parts << part.toObject();

    // ripMIME's files last only until Read returns, after disagreement has hashed them.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        read.Error = QStringLiteral("no folder for ripMIME");
        return read;
    }
    // Nameless parts get a prefix no attachment of the tests uses.
    const Run unpack =
        run(QStringLiteral("ripmime"),
            {QStringLiteral("-i"), file, QStringLiteral("-d"), folder.path(), QStringLiteral("-p"),
             QStringLiteral("nameless-part"), QStringLiteral("-v"),
             QStringLiteral("--verbose-contenttype"), QStringLiteral("--no-multiple-filenames")});
    if (!unpack.finished || unpack.exitCode != 0) {
        read.Error = describe(QStringLiteral("ripMIME"), unpack);
        return read;
    }
    // mutt runs only once the other two readers agree.
    read.Error = disagreement(read.Parts, unpackedParts(unpack.out), folder.path());
    if (read.Error.isEmpty())
        read.Error = muttDisagreement(file, read);
    return read;
}

// Returns the first part whose name equals the given one with its surrounding blanks removed.
QJsonObject MimeCrossCheck::Named(const QString& filename) const {
    for (const QJsonObject& part : Parts)
        if (part[u"filename"].toString() == filename.trimmed())
            return part;
    return {};
}

// Content ids are compared exactly, and the first match wins.
QJsonObject MimeCrossCheck::WithId(const QString& contentId) const {
    for (const QJsonObject& part : Parts)
        if (part[u"content_id"].toString() == contentId)
            return part;
    return {};
}

} // namespace Peers
