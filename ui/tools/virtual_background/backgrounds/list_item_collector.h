#pragma once

#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

#include <QObject>
#include <QSize>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background::backgrounds {

// The entries of the background library: one per local image or movie, each with its thumbnail at the size given,
// followed by one per offered background that is not present locally. Announces every change of the set.
// Interface thread only.
class ListItemCollector : public QObject
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the collector.
    ListItemCollector(core::facade::Facades* facades, QSize thumbnailSize, QObject* parent = nullptr);
    ~ListItemCollector() override;

    // A new list of the shared entries: the local ones in the order they arrived (at first the id order), then the
    // offered ones whose id no local entry has, in the service's order.
    ListItems itemList() const;

signals:
    void listChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds
