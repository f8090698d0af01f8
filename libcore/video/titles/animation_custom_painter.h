#pragma once

#include "libcore/video/titles/animation_painter_abstract.h"

#include <QByteArray>
#include <QString>
#include <Qt>

#include <memory>
#include <vector>

class QSvgRenderer;

namespace core::video::lower_third {

// One prepared frame of an animation: the title as it looks in that frame and its already parsed SVG.
struct AnimationInfo
{
    MetaInfo title;
    SvgFile svg;  // placeholders filled
    int time = 0; // ms value of the frame
    // Released through deleteLater(), so the renderer dies on the event loop of the thread that made it.
    std::shared_ptr<QSvgRenderer> renderer;
    double angle = 0.0;
    Qt::Axis axis = Qt::ZAxis;
};

// Plays a title through two frame lists, one for the entrance and one for the exit, choosing the frame by progress.
// For the custom type the frames are the package's own animation files; the key-frame painters derive from it and
// fill the lists by their own rules.
//
// Threads: as the base. The lists and the animation time are rebuilt on the user-interface thread under m_lock
// held for writing (a subclass's updateAnimationLowerThird takes it itself) and read by the frame drawing on the
// video thread under m_lock held for reading, so a list never changes while one of its frames is drawn.
class AnimationCustomPainter : public AnimationPainterAbstract
{
    Q_OBJECT

public:
    AnimationCustomPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                           std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());
    ~AnimationCustomPainter() override;

    int getAnimationTimeMs() override;
    void drawAnimation(QImage* image, double progress) override;
    void drawBackAnimation(QImage* image, double progress) override;
    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;

    // Rebuilds both lists and the animation time from the package's frames. The caller holds m_lock for writing
    // (or is the constructor).
    void updateCustomAnimationInfos(MetaInfo const& metaInfo, AnimationFiles const& animationFiles);

    // The index of the frame shown at progress (0..1) in a list of count frames: the nearest whole number to
    // (count - 1) * progress, so the frames are spread evenly over the animation time.
    static int frameIndex(std::size_t count, double progress);

protected:
    // A renderer for one frame, released through deleteLater(). When data does not load, errorText is logged as
    // an error of the module "Titles" and the renderer is returned anyway, so the frame stays in its list.
    static std::shared_ptr<QSvgRenderer> makeFrameRenderer(QByteArray const& data, QString const& errorText);
    // Draws the frame of the list (m_frames or m_backFrames) at progress into the image; nothing for an empty
    // list. Takes m_lock for reading itself, so the caller must not hold it.
    void drawFrame(std::vector<AnimationInfo> const& frames, QImage* image, double progress);

    std::vector<AnimationInfo> m_frames;     // the entrance, first frame first
    std::vector<AnimationInfo> m_backFrames; // the exit, first frame first
    int m_animationTimeMs = 0;
};

} // namespace core::video::lower_third
