#pragma once

#include "libcore/settings/types/effect_hash.h"
#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_pack_model.h"

#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace ui::tools::effects {

class EffectManager;
class IEffectsView;
class SortedItemCollection;

// The logic of the effects browser: what it shows (the pack list with the pinned packs first, then "All Effects";
// one pack's tiles; the tiles and packs a search or the favourites filter finds), which tiles carry the applied
// mark, the new-item marks the user has seen, and what a click on a tile does to the stack: the first applies the
// effect, the next takes every instance of it off, a click with Ctrl adds one more. Every change of the catalogue or
// of the stack goes through the panel manager; the pack rows' own actions are the pack list's presenter's.
//
// The items are filtered and sorted only while a pack is open or a filter is on. Without a manager the view shows
// the empty top level and nothing is driven. UI thread only.
class EffectsPresenter : public QObject
{
    Q_OBJECT

public:
    // The view and the manager outlive the presenter.
    EffectsPresenter(IEffectsView* view, EffectManager* manager);
    ~EffectsPresenter() override;

    // The pack open in the browser; null at the top level.
    pack::InfoPtr openedPack() const;
    // The packs last handed to the view, in their order.
    std::list<pack::InfoPtr> const& shownPacks() const;
    // The grid's items last handed to the view; empty while nothing is filtered.
    std::vector<ItemPtr> const& shownItems() const;
    bool hasCollection() const;
    bool isFavouriteFilterOn() const;
    // The entries of the grid that are not effects.
    ItemPtr assetStoreItem() const;
    ItemPtr downloadItem() const;

    // What the user asked, one call per action.
    void closeOpenedPack();
    void toggleFavouriteFilter();
    void moveEffects();
    void onAddButtonClicked();
    void uploadFromAssetStore();
    // Asks for effect files (starting in the folder last used) and imports them into the open pack, or into none.
    void uploadFromComputer();
    // Asks for a name that no pack has and creates the pack.
    void createNewFolder();
    void beginSearch();
    void endSearch();
    void changeSearchText(QString const& text);
    void changeOpenedPack(pack::InfoPtr const& info);
    void moveToPack(pack::InfoPtr const& info);
    void onItemActivated(ItemPtr const& item, bool controlPressed);
    void removeItem(ItemPtr const& item);
    void changeEffectFavourite(ItemPtr const& item, bool newState);
    void changeEffectName(ItemPtr const& item, QString const& newName);
    // The grid positions (first, end) whose tiles are wholly in view.
    void onFullyViewedRangeChanged(int first, int end);

    // The settings key of the folder the import dialog starts in.
    static QString openEffectsFolderKey();
    // How long a new-item mark stays after its tile was wholly in view.
    static constexpr int notifyClearDelayMs = 3200;

private slots:
    void onItemsChanged();
    void onEffectPacksChanged();
    void onInstanceAdded(ui::tools::effects::InstanceItemPtr const& instance);
    void onInstanceRemoved(ui::tools::effects::InstanceItemPtr const& instance);
    void onInstancesResetted();
    void onDownloadableChanged();
    void updateTitle();
    void retranslateUI();

private:
    void updateViewEffectPacks();
    std::list<pack::InfoPtr> collectEffectPacks() const;
    void setOpenedPack(pack::InfoPtr const& info);
    void makeCollection();
    void clearCollection();
    void updateOrDropCollection();
    void updatePacksVisible();
    void updateEffectsVisible();
    void updateNotFoundGapVisible();
    void updateVisibleButtons();
    QString nameFilter() const;
    bool isAllEffects(pack::InfoPtr const& info) const;
    void onAssetStoreActivated();
    void onDownloadActivated();
    void resetDownload();
    bool isContainedByStack(core::video::effects::EffectHash const& hash) const;
    std::pair<int, int> findNotifyRange(std::vector<ItemPtr> const& items) const;
    void unsetNotify(int first, int end);

    IEffectsView* const m_view;
    EffectManager* const m_manager;
    pack::InfoPtr m_allEffects;
    ItemPtr m_assetStoreItem;
    ItemPtr m_downloadItem;
    std::list<pack::InfoPtr> m_packs;
    pack::InfoPtr m_openedPack;
    std::unique_ptr<SortedItemCollection> m_collection;
    std::vector<ItemPtr> m_items;
    std::set<ItemPtr> m_selectedItems;
    int m_fullyViewedFirst = -1;
    int m_fullyViewedEnd = -1;
    int m_notifyBegin = 0;
    int m_notifyEnd = 0;
    std::unique_ptr<QObject> m_language;
};

} // namespace ui::tools::effects
