#pragma once

#include "platform/workbook/WorkbookReader.h"

namespace Platform {

// Parses a workbook inside the calling process. A fault of a parsing library then takes the
// caller down, so only the workbook reader program and the fuzz targets call this; everybody
// else goes through WorkbookReader::Open.
class WorkbookParser {
public:
    // Nothing when the file is missing, neither kind, or cannot be read.
    static std::unique_ptr<WorkbookReader> Open(const QString& path, WorkbookLimits limits = {});
};

} // namespace Platform
