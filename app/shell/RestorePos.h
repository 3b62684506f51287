#pragma once

namespace Tavrel {

// True only while a caller shows the main window so that it takes its saved geometry instead of
// saving its current one.
inline bool pblnRestorePos = false;

} // namespace Tavrel
