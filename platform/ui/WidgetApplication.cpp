/*
 * Checks whether the running application object is a QApplication.
 */
#include "platform/ui/WidgetApplication.h"

#include <QApplication>

namespace Platform {

bool WidgetsAvailable() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace Platform
