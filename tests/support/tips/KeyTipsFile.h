#pragma once

#include <QString>

namespace Testing {

// Writes into folder a tips.dll whose every text is its own key (TEMP_EXISTS=TEMP_EXISTS), from
// the program's real tips.dll, so a test sees which message or tool tip was chosen without
// depending on its wording. Returns the folder, ready for Tips::Folder.
QString WriteKeyTipsFile(const QString& folder);

} // namespace Testing
