// The main window's Edit and Insert menus.
#include "app/shell/frmPubMain.h"

namespace Tavrel {

void frmPubMain::meneu_Click() {}
void frmPubMain::mener_Click() {}
void frmPubMain::menet_Click() {}
void frmPubMain::menec_Click() {}
void frmPubMain::menep_Click() {}
void frmPubMain::mened_Click() {}
void frmPubMain::menea_Click() {}
void frmPubMain::menef_Click() {}
void frmPubMain::menei_Click() {}
void frmPubMain::meneo_Click() {}
void frmPubMain::menes_Click() {}
void frmPubMain::meneh_Click() {}
void frmPubMain::menel_Click() {}
void frmPubMain::menit_Click() {}
void frmPubMain::menil_Click() {}
void frmPubMain::menissa_Click(int) {}
void frmPubMain::menimsa_Click(int) {}

} // namespace Tavrel
