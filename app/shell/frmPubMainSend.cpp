// Sending the message from the main window and its attachment list.
#include "app/shell/frmPubMain.h"

namespace Tavrel {

// Add files, remove, clear, open, add a folder; each does its own end step.
void frmPubMain::AttachmentButton_Click(int) {
    HidePanels();
}

void frmPubMain::menfs_Click() {}

} // namespace Tavrel
