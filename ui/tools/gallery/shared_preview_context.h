#pragma once

#include "ui/tools/gallery/media_info.h"

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <memory>

namespace ui::common {
class SvgIcon;
}

namespace ui::tools::gallery {

class MediaManager;

// What a gallery tile stands for, and with it what the user may do with it.
enum class AlbumAccessType
{
    // An album of the user's: its title can be edited and its picture has a delete button.
    UserAlbum = 0,
    // A built-in album: read-only title, no delete button.
    SystemAlbum = 1,
    // A media file.
    MediaFile = 2,
};

// What all tiles of one gallery panel share: the media manager they read, the sizes of the current size mode, the
// badge icons and the two shared pictures (the loading spinner and the "no image" picture). Lengths are design
// points through the primary screen's logical DPI.
//
// Interface thread only. It outlives every tile built on it; the manager outlives it.
class SharedPreviewContext : public QObject
{
    Q_OBJECT

public:
    explicit SharedPreviewContext(MediaManager* manager);
    ~SharedPreviewContext() override;

    MediaManager* manager() const;

    // Recomputes every size; the pictures are redrawn at the next updateLoadingSpinner().
    void setSizeMode(SizeMode mode);
    SizeMode sizeMode() const;

    QSize thumbnailSize() const;
    // A whole tile: the thumbnail, the spacing and the title.
    QSize previewSize() const;
    int nameHeight() const;
    int nameSpacing() const;

    ui::common::SvgIcon* snapshotTypeIcon() const;
    ui::common::SvgIcon* recordingTypeIcon() const;
    ui::common::SvgIcon* notMediaFileIcon() const;
    // Where the badges lie in a thumbnail, in its bottom-right corner.
    QRect snapshotIconGeometry() const;
    QRect recordingIconGeometry() const;
    // The centre of a recording's length, inside its badge.
    QPoint durationCenter() const;
    int durationFontPixelSize() const;
    QSize albumIconSize() const;

    QPixmap* loadingSpinner() const;
    QPixmap* noImage() const;
    // Redraws the spinner for the animation clock's moment: a ring with an arc that turns 506.25 degrees a second.
    void updateLoadingSpinner();

    // The arc's start, in sixteenths of a degree below a full turn, at a reading of the animation clock.
    static int spinnerStartAngle(qint64 clockMs);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
