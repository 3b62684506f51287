#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace Mailcore {

// Refills the main window's combo boxes with computed entries.
class BoxApplier {
public:
    // The account box offers only its entries: after the refill it shows the address it showed
    // before when that is still an entry, else the default account's, else nothing.
    static void ApplyAccountBox(QComboBox* box, const QStringList& entries,
                                const QString& defaultAccount);
    // The sender and reply-receiver boxes take typed text too: each keeps the text it showed,
    // also one that is no longer an entry.
    static void ApplySenderBoxes(QComboBox* sender, QComboBox* reply, const QStringList& entries);
    // Replaces the entries and shows the text: typed into an editable box, otherwise the entry
    // of that exact text or no selection.
    static void Refill(QComboBox* box, const QStringList& entries, const QString& text);
};

} // namespace Mailcore
