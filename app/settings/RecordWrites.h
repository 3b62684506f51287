#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace Tavrel {

// The writes of the account and proxy lists that must leave the record file, the list row and
// the default (bold row, loaded option, options file key) naming the same record.
class RecordWrites {
public:
    static RecordWrites Accounts();
    static RecordWrites Proxies();

    // The row's columns for a record line.
    QStringList Columns(const QString& line) const;

    // Appends the line to the file and a row to the list; the first row becomes the default.
    // False, with nothing added to the list, when the file could not be written. A default
    // that could not be written is left for the caller's check of the list against the files.
    bool Append(QTreeWidget* list, const QString& line) const;
    // After the record editor replaced the row's line by line: puts kept (the same record with
    // its stored password field) in its place when they differ, and shows it in the row.
    bool Edited(QTreeWidgetItem* row, const QString& line, const QString& kept,
                bool isDefault) const;
    // True when the line is the default that the options file names, letter case aside, as
    // it is after an import that the loaded options do not know yet.
    bool IsStoredDefault(const QString& line) const;
    // The default record: the options file key and the loaded option, both or neither.
    bool WriteDefault(const QString& line) const;

    const QString& File() const { return file_; }

    // The default custom sender: both options file keys in one write, then the loaded option.
    static bool WriteSenderDefault(const QString& name, const QString& address);

private:
    RecordWrites(QString file, QString section, QString* slot, QList<int> columns,
                 bool fillsMacros);

    QString file_;
    QString section_;
    QString* slot_;
    QList<int> columns_;
    bool fillsMacros_;
};

} // namespace Tavrel
