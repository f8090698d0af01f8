#pragma once

#include "libcore/video/titles/animation_clock.h"
#include "libcore/video/titles/i_painter.h"

#include <QImage>
#include <QReadWriteLock>
#include <QRect>
#include <QSize>

#include <memory>

class QSvgRenderer;

namespace core::video::lower_third {

// The base of every animated painter: the timing of the entrance and the exit (a run reversed mid-way retraces
// its way), the image of the title at rest drawn once and reused, and content updates. The frame lists are the
// subclasses'.
//
// Threads: construction, updateLowerThird, the play calls, setIsRtlEnabled and deletePainter come from the
// user-interface thread and take the lock for writing; drawLowerThird comes from the video thread, the only
// reader, which updates the timing fields, the resting image, the scroll state and the drawn height under the
// lock for reading. getLowerThirdRectPosition comes from either thread and copies under the lock for writing.
// The lock is never taken twice on one thread: drawLowerThird releases it before calling the frame drawing,
// which takes it itself, and getAnimationTimeMs is called with the lock held, so it must not take it.
// finishedBackAnimation is emitted on the video thread (or on the thread releasing a painter during its exit)
// with no lock held; receivers connect queued.
//
// A run that is cut short is reversed from where it is: the new run starts at 1 minus that point and lasts as
// long as the way back takes, so the title retraces its way without a jump, also when it turns a second time.
// A play call in the direction already running changes nothing.
class AnimationPainterAbstract : public IPainter
{
    Q_OBJECT

public:
    AnimationPainterAbstract(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());
    ~AnimationPainterAbstract() override;

    int getType() const override;
    void drawLowerThird(QImage* image) override;
    void updateLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void playAnimation() override;
    void playBackAnimation() override;
    void playLowerThird() override;
    int getLowerThirdId() const override;
    // A copy that belongs to the calling thread: valid until the same thread asks any painter again.
    RectPosition const& getLowerThirdRectPosition() const override;
    void setIsRtlEnabled(bool enabled) override;
    void deletePainter() override;

    // The length of the whole animation in ms; called with m_lock held.
    virtual int getAnimationTimeMs() = 0;
    // The entrance at progress 0 (start) .. 1 (title at rest).
    virtual void drawAnimation(QImage* image, double progress) = 0;
    // The exit at progress 0 (title at rest) .. 1 (gone).
    virtual void drawBackAnimation(QImage* image, double progress) = 0;
    // Rebuilds the frames for new content.
    virtual void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) = 0;

    void initLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles);
    void drawLowerThirdWithoutAnimation(QImage* image);
    // Fills the SVG's placeholders from the title's colours, when it has any.
    static void processSvgPlaceholders(MetaInfo const& metaInfo, SvgFile& svg);

private:
    void startRun(bool entrance);
    // Restarts the clock when a run asks for it, and returns the ms of the run so far. Under m_lock.
    int advanceRun();
    // Back to rest: the timing fields as before any run. Under m_lock.
    void endRun();
    // The title rectangle's height as drawn into frames of the last size drawn. Under m_lock.
    void refreshDrawnHeight();

protected:
    QSize m_restingSize{-1, -1};
    QImage m_restingImage;
    std::shared_ptr<IAnimationClock> m_clock;
    qint64 m_runStartMs = 0;
    double m_progress = 0.0;
    double m_progressOffset = 0.0;
    float m_titlePosition = 0.5f;
    float m_subtitlePosition = 0.5f;
    int m_runLengthMs = 0;
    int m_elapsedMs = 0;
    bool m_restartClock = false;
    bool m_entranceRunning = false;
    bool m_exitRunning = false;
    bool m_hidden = false;
    bool m_titleScrolling = false;
    bool m_titleScrolledBefore = false;
    bool m_subtitleScrolling = false;
    bool m_subtitleScrolledBefore = false;
    MetaInfo m_title;
    std::shared_ptr<QSvgRenderer> m_renderer;
    mutable QReadWriteLock m_lock;
    int m_type = 0;
    int m_id = -1;
    bool m_rtlEnabled = false;
    bool m_redrawAtRest = false;
    // The part of the resting image that holds any pixel: only that part is composed onto each frame.
    QRect m_restingBounds;
    // The size of the last frame drawn into, whatever it showed.
    QSize m_frameSize;
};

} // namespace core::video::lower_third
