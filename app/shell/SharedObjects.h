#pragma once

#include "foundation/APIFuns.h"
#include "foundation/FileSystemObject.h"
#include "foundation/GenFuns.h"
#include "foundation/TxtFile.h"
#include "smtp/Contact.h"

#include <memory>

namespace Tavrel {

// The objects every window of the program shares, made once at start-up and released by the
// exit, each in its own order.
class SharedObjects {
public:
    static SharedObjects& Instance();

    // pGenFuns, pAPIFuns, pTxtFile, pDefaultSender, pFSO, in this order.
    void Create();
    // pDefaultSender, pAPIFuns, pFSO, pGenFuns, pTxtFile, in this order.
    void Release();
    bool Created() const { return pGenFuns != nullptr; }

    std::unique_ptr<Fundal::GenFuns> pGenFuns;
    std::unique_ptr<Fundal::APIFuns> pAPIFuns;
    std::unique_ptr<Fundal::TxtFile> pTxtFile;
    std::shared_ptr<Qpx::Contact> pDefaultSender;
    std::unique_ptr<Fundal::FileSystemObject> pFSO;
};

} // namespace Tavrel
