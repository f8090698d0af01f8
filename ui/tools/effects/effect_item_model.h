#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace core::facade {
class Facades;
}

namespace ui::tools::effects {

enum class ItemType : int
{
    Effect = 0,
    AssetStore = 1,
    Download = 2,
};

// One effect of the catalogue as the effects panel shows it; shared by its grid item, the stack's instances and the
// views, so that a rename shows everywhere.
class EffectInfo : public QObject
{
    Q_OBJECT

public:
    EffectInfo(core::video::effects::EffectHash const& hash, QString const& name, int packID);
    ~EffectInfo() override;

    core::video::effects::EffectHash hash() const;
    QString name() const;
    int packID() const;
    bool isFavourite() const;
    // The effect's new-item mark.
    bool isNotify() const;

    // Each emits its signal when the value changes, and nothing otherwise.
    void setName(QString const& name);
    void setFavourite(bool favourite);
    void setNotify(bool notify);
    // Emits nothing: the collector reports pack changes.
    void setPackID(int packID);

signals:
    void nameChanged();
    void favouriteChanged();
    void notifyChanged();

private:
    core::video::effects::EffectHash const m_hash;
    QString m_name;
    int m_packID = -1;
    bool m_favourite = false;
    bool m_notify = false;
};

// The tile of a pack being downloaded: its name and how far it has come (size -1 while the total is unknown).
class DownloadInfo : public QObject
{
    Q_OBJECT

public:
    DownloadInfo();
    ~DownloadInfo() override;

    bool isDownloading() const;
    QString name() const;
    int downloaded() const;
    int size() const;

    void setDownloading(bool downloading);
    void setName(QString const& name);
    // Emits progressChanged when either value changes.
    void setProgress(int downloaded, int size);

signals:
    void downloadingChanged();
    void nameChanged();
    void progressChanged();

private:
    bool m_downloading = false;
    int m_downloaded = 0;
    int m_size = -1;
    QString m_name;
};

// One entry of the effect grid: an effect, the asset store's entry or a download. Items are told apart by address:
// two items of one effect are two entries.
class Item
{
public:
    explicit Item(std::shared_ptr<EffectInfo> const& effect);
    explicit Item(std::shared_ptr<DownloadInfo> const& download);
    // Both infos null (the asset store's entry).
    explicit Item(ItemType type);

    ItemType type() const;
    std::shared_ptr<EffectInfo> effectInfo() const;
    std::shared_ptr<DownloadInfo> downloadInfo() const;
    // The effect's new-item mark; false for an item that holds no effect.
    bool isNotify() const;

private:
    ItemType const m_type;
    std::shared_ptr<EffectInfo> const m_effect;
    std::shared_ptr<DownloadInfo> const m_download;
};

using ItemPtr = std::shared_ptr<Item>;

// One grid item for every effect of the catalogue, following the catalogue's effect reports and the favourites and
// passing each change on with the item. Reports for effects it does not hold are ignored. An item leaves the model
// when its effect is deleted, or is replaced when the effect is added again, and stays valid for its holders.
//
// Without facades the model is empty. Interface thread only.
class EffectItemCollector : public QObject
{
    Q_OBJECT

public:
    explicit EffectItemCollector(core::facade::Facades* facades, QObject* parent = nullptr);
    ~EffectItemCollector() override;

    // In hash order; sorting for the eye is the grid's.
    std::vector<ItemPtr> effectItems() const;
    // Null for a hash the model does not hold.
    ItemPtr itemFromEffectHash(core::video::effects::EffectHash const& hash) const;
    // Sets the new-item mark and reports it when it changes; nothing for null or an item without an effect.
    void setNotify(ItemPtr const& item, bool notify);

signals:
    void effectAdded(ui::tools::effects::ItemPtr const& item);
    void effectRemoved(ui::tools::effects::ItemPtr const& item);
    void packOfEffectChanged(ui::tools::effects::ItemPtr const& item, int oldPackID, int newPackID);
    void favouriteChanged(ui::tools::effects::ItemPtr const& item, bool newState);
    void nameChanged(ui::tools::effects::ItemPtr const& item);
    void notifyChanged(ui::tools::effects::ItemPtr const& item, bool newState);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects

Q_DECLARE_METATYPE(ui::tools::effects::ItemPtr)
