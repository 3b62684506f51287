#include "app/shell/SharedObjects.h"

#include "mailcore/data/Options.h"

namespace Tavrel {

SharedObjects& SharedObjects::Instance() {
    static SharedObjects objects;
    return objects;
}

void SharedObjects::Create() {
    pGenFuns = std::make_unique<Fundal::GenFuns>();
    pAPIFuns = std::make_unique<Fundal::APIFuns>();
    pTxtFile = std::make_unique<Fundal::TxtFile>();
    // The options keep the default sender that LoadOptions fills; share that one object.
    pDefaultSender = Mailcore::Options::Shared().pDefaultSender;
    pFSO = std::make_unique<Fundal::FileSystemObject>();
}

void SharedObjects::Release() {
    pDefaultSender.reset();
    pAPIFuns.reset();
    pFSO.reset();
    pGenFuns.reset();
    pTxtFile.reset();
}

} // namespace Tavrel
