#pragma once

#include "libcore/audio/live_source.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/box/i_collection.h"

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QReadWriteLock;
class QSize;

namespace core::misc {
class ThreadContext;
}

namespace core::video {
class ICore;
}

namespace core::video::render {
class IContext;
}

namespace core::video::box {

// The one scene collection of the video engine. Kept in the settings store under its own object: the children
// "paint_tool_settings", "transition" and "global_box", the list "video_boxes" (always 200 entries, -1 for an
// empty slot) and the value "live_video_box".
//
// The boxes lock guards the slots and the live, preview and outgoing ids. The UI thread is the only one that
// changes them, each time under the lock for writing, so its own reads take no lock; the threads that render and
// mix the boxes hold it for reading while they use them. A box is destroyed only after it left its slot under the
// lock. The collection's signals come after the lock is released.
//
// The lock prefers writers: a reader that asks while a writer waits waits behind the writer, so that frames and
// mixes coming back to back do not shut a change out. A thread that holds it for reading therefore never asks for
// it again, and never waits for a thread that may be waiting for it. Each hold is short: the video thread holds it
// for the frame's full-size boxes (live, outgoing, preview, overlay window) and then for one thumbnail at a time,
// the audio thread for one mix, so that a change waits about a frame whatever the number of scenes and layers.
//
// Lock order: the boxes lock before a box's own locks (its layer set's, its renderer's), which the UI thread takes
// under it for writing and the video and audio threads under it for reading; nothing takes the boxes lock while
// it holds one of them. The live-frame lock is taken under the boxes lock for reading or without it; nothing
// that holds the live-frame lock takes the boxes lock.
class Collection : public ICollection, public audio::LiveSource, public AppSettingsObject
{
    Q_OBJECT

public:
    explicit Collection(ICore* core);
    ~Collection() override;

    std::size_t count() const override;
    IBox* boxByID(int id) const override;
    IBox* boxAtIndex(std::size_t index) const override;
    int createBoxAtIndex(std::size_t index) override;
    void removeBoxByID(int id) override;
    void editBoxWithID(int id) override;
    void transTo(int id) override;
    void cutTo(int id) override;
    int liveBoxID() const override;
    int previewBoxID() const override;
    int idAtIndex(std::size_t index) const override;
    std::size_t indexById(int id) const override;
    std::vector<int> allBoxIDs() const override;
    void setBoxOrder(std::vector<int> const& order) override;
    bool canMoveOrSwapLayers(int from, int to) const override;
    bool moveOrSwapLayers(int from, int to, QRectF const& rect) override;
    transition::Transition* transition() override;
    paint::PaintToolSettings* paintTools() override;
    BoxSelection* overlayBoxSelection() override;
    std::shared_ptr<media::ImageSample> currentLiveFrame() const override;
    IBox* globalBox() override;
    ObjectController* objectController() const override;
    mouse::IMouseManager* mouseManager() const override;

    // What one tick of the composition gave.
    struct Tick
    {
        // The frame composed and published this tick; null when none was.
        std::shared_ptr<media::ImageSample> published;
        // The live frame is a still picture that this tick would have composed the same: nothing was composed or
        // published, and a consumer that wants the frame again gets a copy from repeatLiveFrame().
        bool unchanged = false;
    };
    // Video thread: composes and publishes the live frame of this tick. The live, outgoing, edited and overlay
    // boxes render at the frame size every tick, the others as thumbnails about five times a second.
    Tick renderTick(misc::ThreadContext* threadContext, QSize const& frameSize, render::IContext* context);
    // Video thread: the live frame again in a frame of the output pool of its own (a published frame is never
    // written again, and each frame carries its own times); null when none is free or there is no live frame of
    // that size.
    std::shared_ptr<media::ImageSample> repeatLiveFrame(QSize const& frameSize, render::IContext* context);
    // renderTick() with the copy of an unchanged still picture made at once: null when nothing was published or
    // copied.
    std::shared_ptr<media::ImageSample> render(misc::ThreadContext* threadContext, QSize const& frameSize,
                                               render::IContext* context);
    // Monotonic milliseconds by which the thumbnail passes are timed; replaceable so that a test can move time by
    // hand. Set it before the first render.
    using Clock = std::function<std::int64_t()>;
    void setThumbnailClock(Clock clock);
    // Any thread: the current live frame drawn over the target.
    void drawLiveFrame(QPainter* painter, QRectF const& target) const;
    // Audio thread: the live and the preview mix, interleaved stereo, 2 x frames values each.
    void readAudio(float* live, float* preview, unsigned int frames) override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Held for reading by the threads that use the boxes outside the UI thread; see the lock order above.
    QReadWriteLock& boxesLock() const;

    // UI thread: while one of these lives, the scenes created, removed and reordered change the stored scene list
    // once, when the outermost one ends, instead of at each change; what is stored then is what the changes one
    // by one would have left. Meant for a run of changes inside one store transaction (a step of an import).
    class ListBatch
    {
    public:
        explicit ListBatch(Collection* collection);
        ~ListBatch();
        ListBatch(ListBatch const&) = delete;
        ListBatch& operator=(ListBatch const&) = delete;

    private:
        Collection* m_collection;
    };

public slots:
    // The global box first, then the slot boxes in slot order.
    void onTimerTick(unsigned int timeDelay);

private:
    class Impl;
    Impl* d;
};

} // namespace core::video::box
