/*
 * Supplies the running-form host's font as the application's default font.
 */
#include "unitext/AmbientHost.h"

#include <QApplication>

namespace Lumitext {

QFont RunningFormHost::Font() const {
    return QApplication::font();
}

} // namespace Lumitext
