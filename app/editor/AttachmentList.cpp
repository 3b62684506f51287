#include "app/editor/AttachmentList.h"

#include "foundation/APIFuns.h"
#include "mailcore/services/TemplateData.h"
#include "mailcore/services/TemplateReader.h"

#include <QListWidget>
#include <QPixmap>

namespace Tavrel {

namespace {

QIcon SmallIcon(const QString& path) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    Fundal::APIFuns().GetFileIcon(path, &picture, nullptr);
    return QIcon(picture);
}

} // namespace

AttachmentList::Added AttachmentList::Add(const Mailcore::TemplateAttachment& attachment) {
    if (Find(attachment.Path))
        return Added::AlreadyListed;
    auto* item = new QListWidgetItem(SmallIcon(attachment.Path), attachment.Caption());
    item->setData(Qt::UserRole, attachment.Path);
    item->setToolTip(attachment.Path);
    list_->addItem(item);
    return Added::Yes;
}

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

QListWidgetItem* AttachmentList::Find(const QString& path) const {
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toString() == path)
            return list_->item(i);
    return nullptr;
}

} // namespace Tavrel
