#pragma once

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

    // False when no item is selected.
    bool RemoveSelected();
    void Clear();
    // The selected item's path; empty when none is selected.
    QString SelectedPath() const;
    // Every item's path, first to last.
    QStringList Paths() const;
    QListWidgetItem* Find(const QString& path) const;

private:
    QListWidget* list_;
};

} // namespace Tavrel
