#pragma once

namespace Tavrel {

class MainWindowServices;

// How the main window's commands show the recipient dialogs, for the dialog registry.
void ShowSelectRecipients(MainWindowServices& main, int page);
// Refused with NEED_RECIP while To, CC and BCC are all blank.
void ShowSaveRecipients(MainWindowServices& main, int page);
// The main window reloads its input prompts afterwards.
void ShowPromptManager(MainWindowServices& main, int page);

} // namespace Tavrel
