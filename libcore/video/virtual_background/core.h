#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/virtual_background/i_core.h"

#include <QString>

#include <memory>

namespace core::network {
class DownloadManager;
namespace web::api {
class Client;
} // namespace web::api
} // namespace core::network

namespace core::video::virtual_background {

class FavouriteBackgrounds;

// The background library: the catalogue, the downloadable list and its downloads, the favourites and the
// thumbnails, wired together. Its settings object links the favourites' one under "favourite_backgrounds", so the
// owner loads and saves it to keep the favourites from one run to the next.
//
// Threads: made, saved, loaded and destroyed on the UI thread; holds no lock. The parts guard themselves; a
// removal from the catalogue reaches the favourites queued, whichever thread removed it.
class Core : public ICore, public core::AppSettingsObject
{
public:
    struct setting_fields
    {
        static QString const favourites;
    };

    // Neither is owned; both must outlive the core. Clears what an earlier run left half-written and scans the
    // background folders.
    Core(core::network::DownloadManager* downloadManager, core::network::web::api::Client* client);
    ~Core() override;
    Core(Core const&) = delete;
    Core& operator=(Core const&) = delete;

    BackgroundExplorer* backgroundExplorer() const override;
    BackgroundDownloadManager* backgroundDownloadManager() const override;
    DownloadableBackgroundsExplorer* downloadableBackgroundsExplorer() const override;
    IFavouriteBackgrounds* favouriteBackgrounds() const override;
    ThumbnailManager* thumbnailManager() const override;

    // Loads the favourites from the linked object (none linked: an empty set).
    void loadFromSettings() override;
    // Saves the favourites (binding them to a settings object when they have none) and links it.
    bool saveToSettings(bool full) override;

private:
    // Made in this order, destroyed in the reverse one.
    std::unique_ptr<BackgroundExplorer> m_explorer;
    std::unique_ptr<DownloadableBackgroundsExplorer> m_downloadable;
    std::unique_ptr<BackgroundDownloadManager> m_downloadManager;
    std::unique_ptr<FavouriteBackgrounds> m_favourites;
    std::unique_ptr<ThumbnailManager> m_thumbnails;
};

} // namespace core::video::virtual_background
