#pragma once

#include "core/facade/effect_catalog.h"
#include "libcore/settings/types/effect_hash.h"
#include "ui/common/app_settings/app_settings_object.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::settings::effects {
class Settings;
class StackSettings;
} // namespace ui::settings::effects

namespace ui::dialogs::effects {
class EffectStoreDialog;
}

namespace ui::tools::effects {

class DownloadInfo;
class EffectItemCollector;
class InstanceInfoCollector;
class ThumbnailDispenser;
namespace pack {
class InfoCollector;
}

// The one way from the effects panel to the effects engine: it owns the panel's models (the catalogue's effects
// and packs, the mirror of one object's effect stack, the thumbnails) and carries out every change of the catalogue
// and of that stack, with the confirmations, the dependency check, the face-detection module download, the
// retired-category warning, the effect-added notification and the packs' new-item marks.
//
// The stack is named by the Objects facade's object ID of an effect stack object (0: none; the stack operations
// then do nothing). An item ID is the stack's ID of one applied instance (core::facade::EffectInstance::id).
// Without facades the models are empty and every operation does nothing.
//
// Interface thread only. Its own settings ("comfirm_deletion_of_effect", "comfirm_deletion_of_effect_pack") are a
// child "effect_manager" that its host binds and loads.
class EffectManager : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    EffectManager(core::facade::Facades* facades, int stackObjectId, QObject* parent = nullptr);
    ~EffectManager() override;

    core::facade::Facades* facades() const;
    int stackObjectId() const;

    EffectItemCollector* effectItemCollector() const;
    InstanceInfoCollector* instanceInfoCollector() const;
    pack::InfoCollector* packInfoCollector() const;
    ThumbnailDispenser* thumbnailDispenser() const;
    // The effects panel's persisted state; the stack's (collapsed groups), null while the stack has none.
    ui::settings::effects::Settings* settings() const;
    ui::settings::effects::StackSettings* stackSettings() const;

    // The catalogue.
    void addEffect(QString const& path);
    void addEffect(QString const& path, int packId);
    // Asks first unless told not to again; a zero hash does nothing.
    void deleteEffect(core::video::effects::EffectHash const& hash);
    void renameEffect(core::video::effects::EffectHash const& hash, QString const& name);
    void setFavoriteState(core::video::effects::EffectHash const& hash, bool favorite);
    // The new pack's ID; negative when none was made.
    int createEffectPack(QString const& name);
    // Asks first unless told not to again.
    void removeEffectPack(int packId);
    void renameEffectPack(int packId, QString const& name);
    // Imports a pack file in the background.
    void addEffectPack(QString const& path);
    void setEffectPack(QList<core::video::effects::EffectHash> const& hashes, int packId);
    void pinEffectPack(int packId);
    void unpinEffectPack(int packId);
    void pinEffectPack(core::facade::EmbeddedEffectPack pack);
    void unpinEffectPack(core::facade::EmbeddedEffectPack pack);
    // Starts the download of a downloadable pack; its progress reaches the item model's download records.
    void downloadEffectPack(int packId);
    // An empty address opens the store's start page.
    void showEffectsStoreDialog(QString const& address = QString());
    void showMoveEffectsDialog(int packId);

    // The stack.
    // Checks the effect's dependencies and category first (a dialog or warning where the user must act).
    void addEffectToStack(core::video::effects::EffectHash const& hash);
    void removeItemFromStack(int itemId);
    void removeAllInstancesOf(core::video::effects::EffectHash const& hash);
    void clearEffectStack();
    void setEffectItemVisible(int itemId, bool visible);
    void setEffectItemsVisible(QVector<int> const& itemIds, bool visible);
    void setVisibleAll(bool visible);
    // Moves the instance with the item ID to the stack position (before the instance that stood there; the count:
    // to the end).
    void setItemPosInStack(int itemId, int position);
    bool canSaveEffectAsPreset() const;
    // Asks for a name, then makes a group effect of the stack's effects.
    void saveEffectsAsPreset();

    // What the host hands over.
    // Binds this object's settings as the child "effect_manager" of the parent's stored object (made and linked
    // there when missing) and loads them; an unbound parent is bound first. Until then both questions are asked.
    void bindSettings(core::AppSettingsObject& parent);
    // The effects panel's persisted state from the interface's settings tree; until it is given (or for null) the
    // manager keeps an unstored one of its own, so that settings() is never null.
    void setEffectsSettings(std::shared_ptr<ui::settings::effects::Settings> settings);
    // The store window showEffectsStoreDialog loads into; until it is given, the application's.
    void setEffectStoreDialog(ui::dialogs::effects::EffectStoreDialog* dialog);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Pack downloads (effect_manager_pack_downloads.cpp).
    // Keeps the record showing the download of the pack: downloading, with the part done of the total, while one
    // runs (whoever started it); not downloading, 0 of -1, otherwise and for a negative pack ID (no pack opened).
    // A later call for the same record follows the new pack instead. The record is held weakly: once its last
    // holder lets it go, nothing is fed.
    void showPackDownload(int packId, std::shared_ptr<DownloadInfo> const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
