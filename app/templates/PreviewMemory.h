#pragma once

#include "app/MainWindowServices.h"

#include <QString>

namespace Tavrel {

// What the main window held before a dialog's first preview, and how Close puts it back: the
// template being edited, or a new message that was never saved.
class PreviewMemory {
public:
    static constexpr auto NewMessageMarker = "NT_NT_NNTT";

    explicit PreviewMemory(MainWindowServices& main);

    // The name in a "Corvimo - Edit "name"" title; empty for any other title.
    static QString EditedName(const QString& title);

    // Shows the template in the main window, remembering first what it held.
    void Preview(const QString& name);

    // The remembered template follows a rename; after a delete, Close starts a new message.
    void Renamed(const QString& oldName, const QString& newName);
    void Deleted(const QString& name);

    // Puts back what was remembered; nothing when nothing was previewed.
    void Restore();

    const QString& Remembered() const { return remembered_; }

private:
    MainWindowServices& main_;
    QString remembered_;
};

} // namespace Tavrel
