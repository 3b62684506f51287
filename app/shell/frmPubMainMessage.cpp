// The main window's message: new, save, load, one by one and print.
#include "app/shell/frmPubMain.h"

namespace Tavrel {

void frmPubMain::InitNewMessage() {
    mblnReady = true;
}

bool frmPubMain::SaveTemplate() {
    return false;
}

bool frmPubMain::LoadTemplate(const QString&) {
    return false;
}

void frmPubMain::menfn_Click() {}
void frmPubMain::menfa_Click() {}
void frmPubMain::menfb_Click() {}
void frmPubMain::menfp_Click() {}

} // namespace Tavrel
