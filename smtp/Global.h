#pragma once

namespace Qpx {

// The component's global members; it has none.
class Global {};

} // namespace Qpx
