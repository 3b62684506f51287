#pragma once

#include <functional>

namespace Tavrels {

// Whether the data folder is there for a send run to go on: Here, it was; Back, it was away for
// a moment (moved, put back, its lock files being made again) and the run may take up; Gone, it
// did not come back in time or a stop was asked for while it was away.
enum class FolderPresence { Here, Back, Gone };
// Waits while the folder is away; the run pauses meanwhile. writeFailed: a write of the run
// failed just now, which a folder on its way out may be the cause of.
using AwaitFolder = std::function<FolderPresence(bool writeFailed)>;

} // namespace Tavrels
