/*
 * Keeps the attachments as items of a QListWidget. Each item holds its full path in Qt::UserRole
 * and, for a path gone from disk, true in MissingRole. Add and AddPath look a file up through
 * TemplateReader::ExistingAttachments, which also gives the caption. Both skip a path already
 * listed, comparing path strings exactly. Load does not skip duplicates. Paths, SelectedPath and
 * Find all read the paths back from Qt::UserRole.
 */
#include "app/editor/AttachmentList.h"

#include "foundation/APIFuns.h"
#include "mailcore/services/TemplateData.h"
#include "mailcore/services/TemplateReader.h"

#include <QBrush>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QStyle>

namespace Tavrel {

namespace {

// The pixmap starts transparent, so the icon has no background of its own.
QIcon SmallIcon(const QString& path) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    Fundal::APIFuns().GetFileIcon(path, &picture, nullptr);
    return QIcon(picture);
}

} // namespace

// Find compares strings exactly, so the same file written with other case or separators is listed
// twice.
AttachmentList::Added AttachmentList::Add(const Mailcore::TemplateAttachment& attachment) {
    if (Find(attachment.Path))
        return Added::AlreadyListed;
    Append(SmallIcon(attachment.Path), attachment.Caption(), attachment.Path);
    return Added::Yes;
}

// The list is cleared first, and each path is checked on its own. A missing path gets the warning
// icon, red text, the MissingRole flag and a tooltip that replaces the one Append set.
void AttachmentList::Load(const QStringList& paths) {
    list_->clear();
    for (const QString& path : paths) {
        const auto found = Mailcore::TemplateReader::ExistingAttachments({path});
        if (!found.isEmpty()) {
            Append(SmallIcon(path), found.first().Caption(), path);
            continue;
        }
        const QString name = QFileInfo(path).fileName();
        QListWidgetItem* item = Append(list_->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                       name + QStringLiteral(" (missing)"), path);
        item->setData(MissingRole, true);
        item->setForeground(QBrush(Qt::red));
        item->setToolTip(path + QStringLiteral(" (missing)"));
    }
}

// A null item counts as not missing.
bool AttachmentList::IsMissing(const QListWidgetItem* item) {
    return item && item->data(MissingRole).toBool();
}

// addItem gives the item to the list widget, which then owns it.
QListWidgetItem* AttachmentList::Append(const QIcon& icon, const QString& text,
                                        const QString& path) {
    auto* item = new QListWidgetItem(icon, text);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
    list_->addItem(item);
    return item;
}

// NotFound when the reader returns nothing for the path.
AttachmentList::Added AttachmentList::AddPath(const QString& path) {
    const auto found = Mailcore::TemplateReader::ExistingAttachments({path});
    if (found.isEmpty())
        return Added::NotFound;
    return Add(found.first());
}

bool AttachmentList::RemoveSelected() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return false;
    // Only the first selected item goes. Deleting a QListWidgetItem takes it out of its list.
    delete selected.first();
    return true;
}

void AttachmentList::Clear() {
    list_->clear();
}

QString AttachmentList::SelectedPath() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

QStringList AttachmentList::Paths() const {
    QStringList paths;
    for (int i = 0; i < list_->count(); ++i)
        paths << list_->item(i)->data(Qt::UserRole).toString();
    return paths;
}

// Linear search; returns the first item with that exact path, or null.
QListWidgetItem* AttachmentList::Find(const QString& path) const {
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toString() == path)
            return list_->item(i);
    return nullptr;
}

} // namespace Tavrel
