#pragma once

#include <QListWidgetItem>

namespace Tavrel {

// A list row that sorts without regard to case.
class CaselessListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;

    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

} // namespace Tavrel
