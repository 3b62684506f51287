#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// Every font dialog of the programs goes through here, so a test can pick the font and a
// program without a display never blocks on one. Cancel gives no font.
class FontDialogSeam {
public:
    using Handler = std::function<std::optional<QFont>(const QFont& initial, const QString& title)>;

    // Without a handler and without a QApplication it answers no font.
    static std::optional<QFont> Choose(const QFont& initial, const QString& title);

    // Installs the handler that answers every font dialog from now on; an empty handler
    // restores the real dialog.
    static void SetHandler(Handler handler);
};

} // namespace Platform
