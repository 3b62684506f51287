#pragma once

#include "smtp/Attach.h"
#include "smtp/Collection.h"

namespace Qpx {

// The attachments of a message.
class Attachs : public Collection<Attach> {};

} // namespace Qpx
