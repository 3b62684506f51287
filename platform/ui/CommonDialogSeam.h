#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Platform {

// Every file, colour and folder dialog of the programs goes through here, so a test can answer
// it and a program without a display never blocks on one.
class CommonDialogSeam {
public:
    enum class Kind { OpenFile, OpenFiles, SaveFile, Color, Folder };

    struct Request {
        Kind kind = Kind::OpenFile;
        QWidget* owner = nullptr;
        QString title;
        QStringList nameFilters; // Qt's form, "Text files (*.txt *.log)"; the first is selected
        QString directory;
        QString fileName;      // the name a save dialog proposes
        QString defaultSuffix; // added by a save dialog to a name without one
    };

    // A cancelled dialog is not accepted; an accepted one gives full paths or the colour.
    struct Answer {
        bool accepted = false;
        QStringList files;
        QColor color;
    };

    using Handler = std::function<Answer(const Request& request)>;

    // Shows the dialog; without a handler and without a QApplication it answers "cancelled".
    static Answer Show(const Request& request);

    // Installs the handler that answers every dialog from now on; an empty handler restores the
    // real dialogs.
    static void SetHandler(Handler handler);
};

} // namespace Platform
