/*
 * Loads, defaults and rereads the options file. LoadOptions reads the file once and fills each
 * slot of the shared Options through Checked, then OptionFlag::Spelled. Checked empties a nonempty
 * "Default" of SMTP Account or Proxy Server that names no line of its record file. LoadAtStartup
 * first records why the file cannot be read, then loads. An unreadable file gets in-memory
 * defaults only; a readable file with an unset proxy flag gets its defaults written and is loaded
 * again. ReadKey applies the same two checks to a single key read straight from the file.
 */
#include "mailcore/data/Options.h"

#include "foundation/APIFuns.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/OptionFlag.h"
#include "mailcore/services/RecordLists.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"

namespace Mailcore {

namespace {

struct Key {
    const char* section;
    const char* name;
};

// OtherKeys and OtherDefaults are parallel by index and match the nine psOtherOpt slots;
// LoadOptions indexes OtherKeys by psOtherOpt.size().
constexpr Key OtherKeys[] = {
    {"Other", "Startup"},  {"Other", "Font Name"},    {"Other", "Font Size"},
    {"Other", "Encoding"}, {"Other", "Format"},       {"Other", "Interval"},
    {"Other", "Times"},    {"Other", "OBO Interval"}, {"Other", "Del Folder"}};
constexpr const char* OtherDefaults[] = {"Last", "Courier New", "10", "utf-8", "Plain",
                                         "26",   "1",           "0",  "False"};
// One key per psPosOpt slot; no defaults are ever written for them.
constexpr Key PositionKeys[] = {
    {"Position", "Left"}, {"Position", "Top"}, {"Position", "Width"}, {"Position", "Height"}};

bool write(const Key& key, const char* value) {
    return ErrorPolicy::Check(
        Fundal::APIFuns().WriteIni(DataFolders::Paths().psOptionsFile, QLatin1String(key.section),
                                   QLatin1String(key.name), QLatin1String(value)),
        QStringLiteral("write option ") + QLatin1String(key.name));
}

// The record file whose whole line a "Default" key holds, or nothing for another key.
QString recordFileOf(const QString& section, const QString& key) {
    if (key.compare(u"Default", Qt::CaseInsensitive) != 0)
        return {};
    if (section.compare(u"SMTP Account", Qt::CaseInsensitive) == 0)
        return DataFolders::Paths().psSMTPFile;
    if (section.compare(u"Proxy Server", Qt::CaseInsensitive) == 0)
        return DataFolders::Paths().psProxyFile;
    return {};
}

// Matching rejoins a record's fields with Tab and compares in any letter case, so fields {"a","b"}
// hold the line "A\tB".
bool holdsLine(const QString& recordFile, const QString& line) {
    // A record file that is there but cannot be read may well hold the line: the default stays,
    // rather than the programs acting as if there were no such record.
    if (!Platform::StoredFile::Problem(recordFile, Platform::StoredFile::Kind::Record).isEmpty())
        return true;
    for (const QStringList& fields : RecordLists::Records(recordFile)) {
        if (fields.join(u'\t').compare(line, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A stored value; a "Default" key's value only while its record file holds that line.
QString Checked(const QString& section, const QString& key, const QString& value) {
    const QString recordFile = recordFileOf(section, key);
    // A non-Default key, an empty value or a line still in the record file passes as it is; only a
    // missing default line becomes empty.
    if (recordFile.isEmpty() || value.isEmpty() || holdsLine(recordFile, value))
        return value;
    return {};
}

} // namespace

Options& Options::Shared() {
    static Options options;
    return options;
}

bool Options::WriteDefaultOptions() const {
    // Each write runs even after an earlier failure, because write is called before "&& ok"; the
    // result is false when any write failed.
    bool ok = write({"Proxy Server", "Use"}, "False");
    ok = write({"Signature", "AutoAdd"}, "True") && ok;
    for (size_t i = 0; i < std::size(OtherKeys); ++i)
        ok = write(OtherKeys[i], OtherDefaults[i]) && ok;
    return ok;
}

void Options::LoadOptions() {
    // One read of the file for all keys.
    const Platform::IniDocument document =
        Platform::IniFile::Load(DataFolders::Paths().psOptionsFile)
            .value_or(Platform::IniDocument());
    const auto read = [&](const Key& key) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.name);
        return OptionFlag::Spelled(
            section, name,
            Checked(section, name, Platform::IniFile::Read(document, section, name)));
    };
    psProxyOpt[0] = read({"Proxy Server", "Use"});
    psProxyOpt[1] = read({"Proxy Server", "Default"});
    psSMTPOpt[0] = read({"SMTP Account", "Default"});
    pDefaultSender->DispName(read({"Sender", "Default.DispName"}));
    pDefaultSender->EmailAddr(read({"Sender", "Default.EmailAddr"}));
    psSignOpt[0] = read({"Signature", "Default"});
    psSignOpt[1] = read({"Signature", "AutoAdd"});
    // Relies on psOtherOpt having no more slots than OtherKeys, and psPosOpt no more than
    // PositionKeys.
    for (size_t i = 0; i < psOtherOpt.size(); ++i)
        psOtherOpt[i] = read(OtherKeys[i]);
    for (size_t i = 0; i < psPosOpt.size(); ++i)
        psPosOpt[i] = read(PositionKeys[i]);
}

void Options::UseDefaults() {
    psProxyOpt[0] = QStringLiteral("False");
    psSignOpt[1] = QStringLiteral("True");
    for (size_t i = 0; i < psOtherOpt.size(); ++i)
        psOtherOpt[i] = QLatin1String(OtherDefaults[i]);
}

void Options::LoadAtStartup() {
    unread_ = Platform::StoredFile::Problem(DataFolders::Paths().psOptionsFile,
                                            Platform::StoredFile::Kind::Record);
    LoadOptions();
    // Unreadable: UseDefaults then fills the flag and Other slots, while the Default and position
    // slots stay empty, and nothing is written.
    if (!unread_.isEmpty()) {
        // Never replaced by defaults: the user's file may still be recovered.
        UseDefaults();
        return;
    }
    // LoadOptions already spelled the flag, so two exact compares cover every letter case; a value
    // such as "yes" or empty leads to writing the defaults.
    if (psProxyOpt[0] == QLatin1String("True") || psProxyOpt[0] == QLatin1String("False"))
        return; // as spelled by LoadOptions
    WriteDefaultOptions();
    // Reload so the slots hold the written defaults alongside every other key.
    LoadOptions();
}

// Reads the file at each call rather than the slots, so edits made since start-up show.
QString Options::ReadKey(const QString& Section, const QString& Key) {
    return OptionFlag::Spelled(
        Section, Key,
        Checked(Section, Key,
                Fundal::APIFuns().ReadIni(DataFolders::Paths().psOptionsFile, Section, Key)));
}

} // namespace Mailcore
