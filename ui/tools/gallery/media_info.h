#pragma once

#include <QPixmap>
#include <QString>

#include <memory>

namespace ui::tools::gallery {

// What an album holds, and the kind filter of the gallery's file list.
enum class AlbumContextType
{
    // Pictures only.
    Snapshots = 0,
    // Movies only.
    Recordings = 1,
    // Both, or nothing at all; as a filter, every file.
    Mixed = 2,
};

// The tile sizes of a gallery panel.
enum class SizeMode
{
    SmallIcons = 0,
    LargeIcons = 1,
};

// One slot of the media manager's window of loaded files: the file it shows and how far its thumbnail got.
struct MediaInfo
{
    enum class State
    {
        // No file in this slot (past the end of the list).
        Empty = 0,
        // File known, thumbnail not asked for.
        NotLoaded = 1,
        Loading = 2,
        Loaded = 3,
        Failed = 4,
    };

    enum class Type
    {
        None = 0,
        // A picture.
        Snapshot = 1,
        // A movie.
        Recording = 2,
    };

    QString path;
    QString name;
    QPixmap thumbnail;
    // The animation clock's reading (milliseconds) when the thumbnail arrived; tiles fade it in from then.
    qint64 loadTime = 0;
    // Whole seconds of a recording.
    qint64 duration = 0;
    State state = State::Empty;
    Type type = Type::None;
    // The file was added since the user last looked at it.
    bool isNew = false;
    // A thumbnail arrived; kept while the slot keeps its file.
    bool hasThumbnail = false;
};

// The clock the gallery's animations (thumbnails fading in, the loading spinner) run on: milliseconds of the steady
// clock by default, so that they take the same time whatever the load of the machine. A test hands in a clock of
// its own to step through an animation without waiting.
class AnimationClock
{
public:
    virtual ~AnimationClock() = default;
    virtual qint64 nowMs() = 0;
};

// The clock in use now. Interface thread only, like the animations.
qint64 animationNow();
// Null puts the steady clock back.
void setAnimationClock(std::shared_ptr<AnimationClock> clock);

// A thumbnail that arrived fades in over this long.
constexpr qint64 kThumbnailFadeMs = 300;

} // namespace ui::tools::gallery
