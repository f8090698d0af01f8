#pragma once

#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <map>
#include <set>

class QWidget;

namespace ui::tools::effects {

class EffectWidget;
class ThumbnailDispenser;

// What the item grid asks of its tiles' maker.
class IItemListDelegate
{
public:
    virtual ~IItemListDelegate() = default;

    virtual QSize itemSizeHint() const = 0;
    // A new tile without parent, or null when the item cannot be shown.
    virtual QWidget* createItemView(ItemPtr const& item) = 0;
    // The tile is done with; it is deleted later.
    virtual void releaseItemView(QWidget* view) = 0;
};

// The maker of the effect grid's tiles: effect tiles fed from their effect's info and thumbnail, the store tile and
// the download tiles fed from their download. It keeps the tiles' selection marks and turns the tiles' requests
// into signals about their item; it acts on none of them itself. The flags are read when a tile is made: set them
// before the grid is filled.
//
// Interface thread only.
class ItemListDelegate : public QObject, public IItemListDelegate
{
    Q_OBJECT

public:
    // The thumbnails come from the dispenser (the effect manager's); without one the tiles have no picture.
    explicit ItemListDelegate(ThumbnailDispenser* thumbnails);
    // The manager's dispenser; the manager is used for nothing else.
    explicit ItemListDelegate(EffectManager* manager)
        : ItemListDelegate(manager ? manager->thumbnailDispenser() : nullptr)
    {}
    ~ItemListDelegate() override;

    QSize itemSizeHint() const override;
    QWidget* createItemView(ItemPtr const& item) override;
    void releaseItemView(QWidget* view) override;

    void setEffectsRemovable(bool removable);
    void setCheckSelected(bool check);
    void setNotifyMarkerEnabled(bool enabled);

    void setSelectedEffects(std::set<ItemPtr> items);
    void addSelectedEffect(ItemPtr const& item);
    void removeSelectedEffect(ItemPtr const& item);
    std::set<ItemPtr> const& selectedEffects() const;
    std::set<EffectWidget*> const& findEffectViews(ItemPtr const& item) const;

signals:
    void activated(ui::tools::effects::ItemPtr const& item, bool controlPressed);
    void removeRequested(ui::tools::effects::ItemPtr const& item);
    void updateFavouriteRequested(ui::tools::effects::ItemPtr const& item, bool newState);
    void renameEffectRequested(ui::tools::effects::ItemPtr const& item, QString const& newName);

private:
    QWidget* createEffectView(ItemPtr const& item);
    QWidget* createDownloadView(ItemPtr const& item);
    void mark(ItemPtr const& item, bool selected);

    ThumbnailDispenser* const m_thumbnails;
    std::map<QWidget*, ItemPtr> m_viewToItem;
    bool m_effectsRemovable = false;
    bool m_checkSelected = false;
    bool m_notifyMarkerEnabled = false;
    std::set<ItemPtr> m_selected;
    std::map<ItemPtr, std::set<EffectWidget*>> m_itemToViews;
    std::set<EffectWidget*> const m_noViews;
};

} // namespace ui::tools::effects
