/*
 * Keeps one row widget per pack and turns the row's plain signals into signals that carry the
 * pack. setInfoList() rebuilds the column on every call but reuses the rows of packs that stay, so
 * their state survives. The editing calls find the row through the same map and do nothing else.
 */
#include "ui/tools/effects/pack_list_view.h"

#include "ui/tools/effects/pack_item_widget.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

namespace ui::tools::effects::pack {

class ListView::Impl
{
public:
    explicit Impl(ListView* owner) : owner(owner) {}

    ItemWidget* createRow(InfoPtr const& info)
    {
        auto* const row = new ItemWidget();
        // Each handler holds the pack for as long as the row lives.
        connect(row, &ItemWidget::picked, owner, [this, info] { emit owner->picked(info); });
        connect(row, &ItemWidget::moveToRequest, owner, [this, info] { emit owner->moveToRequest(info); });
        connect(row, &ItemWidget::pinRequest, owner, [this, info] { emit owner->pinRequest(info); });
        connect(row, &ItemWidget::unpinRequest, owner, [this, info] { emit owner->unpinRequest(info); });
        connect(row, &ItemWidget::removeRequest, owner, [this, info] { emit owner->removeRequest(info); });
        connect(row, &ItemWidget::beginEditingRequest, owner, [this, info] { emit owner->beginEditingRequest(info); });
        connect(row, &ItemWidget::cancelEditingRequest, owner,
                [this, info] { emit owner->cancelEditingRequest(info); });
        // The text is read from the row at this moment and travels as a copy, so a receiver may
        // close the editor before using it.
        connect(row, &ItemWidget::endEditingRequest, owner,
                [this, info, row] { emit owner->endEditingRequest(info, row->editingTitleText()); });

        // These handlers are stored with the pack itself, so they hold a plain pointer: an owning
        // one would make the pack keep itself alive. With the row as context they end when either
        // side is deleted.
        Info* const pack = info.get();
        connect(pack, &Info::nameChanged, row, [row, pack] { row->setTitle(pack->name()); });
        connect(pack, &Info::pinnedChanged, row, [row, pack] { row->setPinned(pack->isPinned()); });
        connect(pack, &Info::notifyChanged, row, [row, pack] { row->setNotify(pack->isNotify()); });

        // The signals report only changes, so the present values are set once by hand.
        row->setTitle(pack->name());
        row->setPinned(pack->isPinned());
        row->setNotify(pack->isNotify());
        row->setMoveToAvailable(pack->isMoveToAvailable());
        row->setRemovable(pack->isRemovable());
        return row;
    }

    ListView* const owner;
    // Ordered by pointer, which says nothing about the order on screen; that comes from the layout
    // alone.
    std::map<InfoPtr, ItemWidget*> rows;
};

ListView::ListView() : d(std::make_unique<Impl>(this)) {}

ListView::~ListView() = default;

void ListView::setInfoList(std::list<InfoPtr> const& infos)
{
    // A widget takes a new layout only when it has none. Deleting the old one leaves the rows in
    // place as children of this widget.
    delete layout();
    auto* const column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);
    setLayout(column);

    std::map<InfoPtr, ItemWidget*> old;
    // The map starts empty and fills as rows are placed, so it also catches duplicates. With rows
    // Rain, Snow and Fog, the list Fog, Rain, Rain places Fog and Rain, skips the second Rain and
    // leaves Snow among the old ones.
    old.swap(d->rows);
    for (InfoPtr const& info : infos) {
        if (!info || d->rows.count(info))
            continue;
        auto const kept = old.find(info);
        ItemWidget* row = nullptr;
        if (kept != old.end()) {
            row = kept->second;
            old.erase(kept);
        } else {
            row = d->createRow(info);
        }
        // The layout is already installed, so adding a new row also makes this widget its parent
        // and owner.
        column->addWidget(row);
        d->rows.emplace(info, row);
    }
    // A row that goes asks nothing more: the end request its closing editor sends would name a pack not shown.
    for (auto const& [info, row] : old) {
        disconnect(row, nullptr, this, nullptr);
        // The row is in no layout now and would stay visible at its old place until deleted.
        // Deletion waits because this call may stem from one of the row's own signals.
        row->hide();
        row->deleteLater();
    }
}

void ListView::beginEditing(InfoPtr const& info)
{
    if (ItemWidget* const row = itemWidget(info))
        row->beginTitleEditing();
}

void ListView::endEditing(InfoPtr const& info)
{
    if (ItemWidget* const row = itemWidget(info))
        row->endTitleEditing();
}

ItemWidget* ListView::itemWidget(InfoPtr const& info) const
{
    // A plain lookup by find(), since operator[] would add a null row for an unknown pack.
    auto const found = d->rows.find(info);
    return found == d->rows.end() ? nullptr : found->second;
}

} // namespace ui::tools::effects::pack

#include "moc_pack_list_view.cpp"
