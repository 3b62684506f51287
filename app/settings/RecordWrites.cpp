/*
 * Binds one record file, its options section, the loaded option it mirrors and the field numbers
 * shown as columns, so the account and proxy lists share one set of writes. Append and Edited
 * change the file first and the list row after. WriteDefault updates the options file key and then
 * the loaded option, and leaves the loaded option untouched when the key write fails.
 */
#include "app/settings/RecordWrites.h"

#include "app/settings/ListRows.h"
#include "foundation/APIFuns.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordFiles.h"
#include "mailcore/services/MacroStore.h"

#include <QTreeWidget>

namespace Tavrel {

RecordWrites::RecordWrites(QString file, QString section, QString* slot, QList<int> columns,
                           bool fillsMacros)
    : file_(std::move(file)), section_(std::move(section)), slot_(slot),
      columns_(std::move(columns)), fillsMacros_(fillsMacros) {}

RecordWrites RecordWrites::Accounts() {
    return {Mailcore::DataFolders::Paths().psSMTPFile,
            QStringLiteral("SMTP Account"),
            &Mailcore::Options::Shared().psSMTPOpt[0],
            {0, 1, 7},
            true};
}

RecordWrites RecordWrites::Proxies() {
    return {Mailcore::DataFolders::Paths().psProxyFile,
            QStringLiteral("Proxy Server"),
            &Mailcore::Options::Shared().psProxyOpt[1],
            {1, 2, 4},
            false};
}

QStringList RecordWrites::Columns(const QString& line) const {
    const QStringList fields = line.split(u'\t');
    QStringList columns;
    for (int field : columns_)
        columns << fields.value(field);
    return columns;
}

bool RecordWrites::Append(QTreeWidget* list, const QString& line) const {
    if (!Fundal::TxtFile().AppendLine(file_, line))
        return false;
    QTreeWidgetItem* row = ListRows::Add(list, Columns(line), line);
    // Only the first record becomes the default; later appends leave the bold row alone.
    if (list->topLevelItemCount() != 1)
        return true;
    ListRows::MakeDefault(list, row);
    // The only record is the one the buttons below the list act on (Test among them).
    ListRows::SelectOnly(list, row);
    WriteDefault(line);
    if (fillsMacros_)
        Mailcore::MacroStore(Mailcore::DataFolders::Paths().psMacrosFile).UpdateMyMacros(line);
    return true;
}

bool RecordWrites::Edited(QTreeWidgetItem* row, const QString& line, const QString& kept,
                          bool isDefault) const {
    bool written = true;
    // An unchanged line needs no write, since the editor has already stored it.
    if (kept != line) {
        written = Fundal::TxtFile().ModifyLine(file_, line, kept);
        if (written && isDefault)
            written = WriteDefault(kept);
    }
    // The row shows kept even when a write failed; the false result is left to the caller.
    ListRows::Set(row, Columns(kept), kept);
    return written;
}

bool RecordWrites::IsStoredDefault(const QString& line) const {
    const QString stored = Fundal::APIFuns().ReadIni(Mailcore::DataFolders::Paths().psOptionsFile,
                                                     section_, QStringLiteral("Default"));
    // An empty line never counts as the default, even against an empty key.
    return !line.isEmpty() && stored.compare(line, Qt::CaseInsensitive) == 0;
}

bool RecordWrites::WriteDefault(const QString& line) const {
    if (!Fundal::APIFuns().WriteIni(Mailcore::DataFolders::Paths().psOptionsFile, section_,
                                    QStringLiteral("Default"), line))
        return false;
    *slot_ = line;
    return true;
}

bool RecordWrites::WriteSenderDefault(const QString& name, const QString& address) {
    return Mailcore::RecordFiles::WriteDefaultSender(name, address);
}

} // namespace Tavrel
