#include "platform/process/ChildReaper.h"

#include "platform/process/ProcessHandle.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <memory>
#include <sys/wait.h>

namespace Platform {

void ChildReaper::Collect(qint64 pid) {
    QCoreApplication* app = QCoreApplication::instance();
    auto child = std::make_shared<ProcessHandle>(ProcessHandle::Open(pid));
    if (!app || !child->Valid())
        return;
    // The notifier lives on the application's thread, whichever thread started the child.
    QMetaObject::invokeMethod(app, [app, child] {
        auto* notifier = new QSocketNotifier(child->Fd(), QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, child] {
            siginfo_t info{};
            // Still our unreaped child, so its id cannot have gone to another process.
            while (::waitid(P_PID, id_t(child->Pid()), &info, WEXITED | WNOHANG) != 0 &&
                   errno == EINTR) {
            }
            notifier->setEnabled(false);
            notifier->deleteLater();
        });
    });
}

} // namespace Platform
