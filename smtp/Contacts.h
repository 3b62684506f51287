#pragma once

#include "smtp/Collection.h"
#include "smtp/Contact.h"

namespace Qpx {

// The recipients of one list (To, CC or BCC).
class Contacts : public Collection<Contact> {};

} // namespace Qpx
