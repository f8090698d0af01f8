#pragma once

#include <QString>

#include <map>
#include <memory>

namespace core::data {

// The media files a package carries under "media/", found by the path each had on the exporting machine, and
// written back to disk one at a time on request. A plain value, used on the UI thread during one import; it decides
// nothing about where a file goes.
class MediaFilesExtractor
{
public:
    class IMediaFile
    {
    public:
        virtual ~IMediaFile();
        // The file name the media list gives for the entry.
        virtual QString name() const = 0;
        // Writes the entry to destination, replacing a file there only when the whole entry was written.
        virtual bool extractTo(QString const& destination) const = 0;
    };

    class MediaFile;

    // Reads the package's media list and adds its entries; again on another package adds to them, a later entry
    // of the same original path replacing the earlier.
    bool open(QString const& packagePath);
    // Exactly that original path (no case folding or normalisation); empty when the package has no such file.
    std::shared_ptr<IMediaFile> findByOriginalPath(QString const& path) const;

private:
    std::map<QString, std::shared_ptr<IMediaFile>> m_files;
};

} // namespace core::data
