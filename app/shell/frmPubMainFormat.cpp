// The main window's Format menu and the rich body's formatting buttons.
#include "app/shell/frmPubMain.h"

namespace Tavrel {

// Runs a formatting button of the rich body; false for an index that is not one.
bool frmPubMain::FormatButton_Click(int) {
    return false;
}

void frmPubMain::menof_Click() {}
void frmPubMain::menobi_Click() {}
void frmPubMain::menobc_Click() {}
void frmPubMain::menobs_Click() {}
void frmPubMain::menoesa_Click(int) {}
void frmPubMain::menop_Click() {}
void frmPubMain::menor_Click() {}
void frmPubMain::menosh_Click(int) {}

} // namespace Tavrel
