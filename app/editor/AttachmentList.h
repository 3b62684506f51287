#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

namespace Mailcore {
struct TemplateAttachment;
}

namespace Tavrel {

// The attachment list lsv(0): one item per attached file or folder, in the order of adding.
// An item's text is its caption "name (n KB)", its data (Qt::UserRole) the full path, which is
// the attachment, and its icon the path's icon from the desktop.
class AttachmentList {
public:
    enum class Added { Yes, AlreadyListed, NotFound };

    explicit AttachmentList(QListWidget* list) : list_(list) {}

    // Appends an item for an attachment known to exist; nothing when its path is listed.
    Added Add(const Mailcore::TemplateAttachment& attachment);
    // Appends an item for a file or folder on disk.
    Added AddPath(const QString& path);
    // Fills the list from a template's stored paths, in order, duplicates too. A path that
    // is gone stays, marked missing, so that a save keeps it and a send names it.
    void Load(const QStringList& paths);
    static bool IsMissing(const QListWidgetItem* item);

    // False when no item is selected.
    bool RemoveSelected();
    void Clear();
    // The selected item's path; empty when none is selected.
    QString SelectedPath() const;
    // Every item's path, first to last.
    QStringList Paths() const;
    QListWidgetItem* Find(const QString& path) const;

    static constexpr int MissingRole = Qt::UserRole + 1;

private:
    QListWidgetItem* Append(const QIcon& icon, const QString& text, const QString& path);

    QListWidget* list_;
};

} // namespace Tavrel
