#pragma once

#include "mailcore/sending/MessageFields.h"

namespace Tavrel {

class frmPubMain;

// The message in the main window's controls, as a send takes it. A line break in a recipient
// box counts as a blank, as the template head stores it.
Mailcore::MessageFields WindowFields(frmPubMain& main);

} // namespace Tavrel
