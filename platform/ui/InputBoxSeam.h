#pragma once

#include <QString>

#include <functional>

namespace Platform {

// Every input box of the programs goes through here, so a test can type the answer and a program
// without a display never blocks on one. Cancel gives the empty answer.
class InputBoxSeam {
public:
    using Handler = std::function<QString(const QString& prompt, const QString& title,
                                          const QString& defaultAnswer)>;

    // Asks for a typed answer; without a handler and without a QApplication it answers empty.
    static QString Ask(const QString& prompt, const QString& title,
                       const QString& defaultAnswer = {});

    // Installs the handler that answers every input box from now on; an empty handler restores
    // the real boxes.
    static void SetHandler(Handler handler);
};

} // namespace Platform
