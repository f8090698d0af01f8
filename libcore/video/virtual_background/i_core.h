#pragma once

namespace core::video::virtual_background {

class BackgroundDownloadManager;
class BackgroundExplorer;
class DownloadableBackgroundsExplorer;
class IFavouriteBackgrounds;
class ThumbnailManager;

// The background library as the background panel and the usage metrics see it. The pointers stay the library's.
class ICore
{
public:
    virtual ~ICore() = default;

    virtual BackgroundExplorer* backgroundExplorer() const = 0;
    virtual BackgroundDownloadManager* backgroundDownloadManager() const = 0;
    virtual DownloadableBackgroundsExplorer* downloadableBackgroundsExplorer() const = 0;
    virtual IFavouriteBackgrounds* favouriteBackgrounds() const = 0;
    virtual ThumbnailManager* thumbnailManager() const = 0;
};

} // namespace core::video::virtual_background
