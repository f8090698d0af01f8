/*
 * Builds the parts of the background library, hands them raw pointers to one another and tears
 * them down in an order that keeps those pointers valid. The accessors lend pointers that stay
 * owned here. Loading and saving touch the favourites alone, through an object ID kept in this
 * object's settings.
 */
#include "libcore/video/virtual_background/core.h"

#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "libcore/video/virtual_background/favourite_backgrounds.h"
#include "libcore/video/virtual_background/thumbnail_manager.h"

namespace core::video::virtual_background {

QString const Core::setting_fields::favourites = QStringLiteral("favourite_backgrounds");

Core::Core(core::network::DownloadManager* downloadManager, core::network::web::api::Client* client)
{
    // Should a step throw, the members already made are destroyed in reverse order as the exception leaves.
    clearTempSubfolders();
    // The scan yields user, then downloaded, then preinstalled files, and the later record wins:
    // an id found both in "UserData" and in the root folder ends up as the preinstalled entry,
    // which the user cannot remove.
    m_explorer = std::make_unique<BackgroundExplorer>(collectBackgroundInfos());
    m_downloadable = std::make_unique<DownloadableBackgroundsExplorer>(client);
    m_downloadManager =
        std::make_unique<BackgroundDownloadManager>(m_explorer.get(), m_downloadable.get(), downloadManager);
    m_favourites = std::make_unique<FavouriteBackgrounds>();
    m_thumbnails = std::make_unique<ThumbnailManager>(m_explorer.get(), m_downloadable.get());
    // Queued even on a single thread, so remove() returns before the favourites react.
    QObject::connect(m_explorer.get(), &BackgroundExplorer::removed, m_favourites.get(), &IFavouriteBackgrounds::remove,
                     Qt::QueuedConnection);
}

Core::~Core()
{
    // The reverse order of creation; the thumbnail manager waits for its running job.
    m_thumbnails.reset();
    m_favourites.reset();
    m_downloadManager.reset();
    m_downloadable.reset();
    m_explorer.reset();
}

BackgroundExplorer* Core::backgroundExplorer() const
{
    return m_explorer.get();
}

BackgroundDownloadManager* Core::backgroundDownloadManager() const
{
    return m_downloadManager.get();
}

DownloadableBackgroundsExplorer* Core::downloadableBackgroundsExplorer() const
{
    return m_downloadable.get();
}

IFavouriteBackgrounds* Core::favouriteBackgrounds() const
{
    return m_favourites.get();
}

ThumbnailManager* Core::thumbnailManager() const
{
    return m_thumbnails.get();
}

void Core::loadFromSettings()
{
    m_favourites->load(getObjectID(setting_fields::favourites));
}

bool Core::saveToSettings(bool full)
{
    // Saving comes first because it may bind the favourites to an object, and ID() is read for the
    // link afterwards. A failed save still writes the link but makes the result false.
    bool const saved = m_favourites->save(full);
    return setObjectID(setting_fields::favourites, m_favourites->ID(), false) && saved;
}

} // namespace core::video::virtual_background
