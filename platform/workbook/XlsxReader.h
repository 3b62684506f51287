#pragma once

#include "platform/workbook/WorkbookReader.h"

struct zip;

namespace Platform {

class ZipPart;

// An Office Open XML workbook (.xlsx), read with libzip and QXmlStreamReader. A part that
// unpacks past the cap, a document type declaration (entity expansion) or broken XML makes
// the workbook unreadable rather than slow.
class XlsxReader : public WorkbookReader {
public:
    static std::unique_ptr<WorkbookReader> Open(const QString& path, WorkbookLimits limits);
    ~XlsxReader() override;

    QStringList SheetNames() const override;
    std::optional<QList<SheetRow>> Rows(int sheet) const override;

private:
    struct Sheet {
        QString Name;
        QString Part;
    };

    XlsxReader(zip* archive, WorkbookLimits limits);
    bool Load();
    std::unique_ptr<ZipPart> Part(const QString& name) const;
    bool LoadSharedStrings(const QString& part);
    void LoadStyles(const QString& part);
    // A number cell's text as its style's number format shows it, else the plain value.
    QString Shown(const QString& value, QStringView style) const;

    zip* archive_;
    WorkbookLimits limits_;
    QList<Sheet> sheets_;
    QStringList shared_;
    QStringList formats_; // the number format code of each cell style, empty for General
    bool date1904_ = false;
};

} // namespace Platform
