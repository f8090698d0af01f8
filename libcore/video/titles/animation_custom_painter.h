#pragma once

#include "libcore/video/titles/animation_painter_abstract.h"

#include <QByteArray>
#include <QString>
#include <Qt>

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;
class QSvgRenderer;
class QTransform;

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
// A frame's design and texts are drawn flat once, into a picture of the title's drawn size, and that picture is
// drawn where the frame puts it, with the frame's turn: a turning frame (the flips) is thus not rendered under its
// perspective transform, and where frames differ only by place (a bounce) they share one picture; other frames
// that do not turn are drawn in place. The pictures are kept for later frames and runs with the same look (the
// exit retraces the entrance), at most maxFramePictureBytes of them, and dropped whenever the lists are rebuilt.
// A picture's texts are not drawn into it anew: frames that fade (a flip's every frame has its own opacities)
// differ in the texts only by their colour, and a large text, which Qt fills as an outline glyph by glyph, is the
// dearest part of the picture by far. Each text block is thus drawn once, in opaque white, into a coverage layer
// of its own (kept with the pictures, in the same budget), through which each picture gets the frame's colour
// pixel by pixel as Qt's raster engine lays a pen over the same coverage: the same pixels as the text drawn there.
// Turned rows are drawn on the software back-end's band threads on a large frame, as the title at rest is.
//
// Threads: as the base. The lists and the animation time are rebuilt on the user-interface thread under m_lock
// held for writing (a subclass's updateAnimationLowerThird takes it itself) and read by the frame drawing on the
// video thread under m_lock held for reading, so a list never changes while one of its frames is drawn. The kept
// pictures have their own mutex, taken under m_lock (either way) and never the other way round.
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

    // The bytes the painter may keep in pictures of turned frames: some 40 frames of a title half as wide as a
    // 1080p frame (864 x 216 pixels, 0.75 MB each), about half a flip's frames; frames past the budget are drawn
    // flat each time. One title is on air per box, so this is per box.
    static constexpr std::size_t maxFramePictureBytes = 32u << 20;
    // The bytes kept now; for tests.
    std::size_t framePictureBytes() const;

protected:
    // A renderer for one frame, owned by the application's thread and released there through deleteLater(). When data
    // does not load, errorText is logged as an error of the module "Titles" and the renderer is returned anyway, so the
    // frame stays in its list.
    static std::shared_ptr<QSvgRenderer> makeFrameRenderer(QByteArray const& data, QString const& errorText);
    // Draws the frame of the list (m_frames or m_backFrames) at progress into the image; nothing for an empty
    // list. Takes m_lock for reading itself, so the caller must not hold it.
    void drawFrame(std::vector<AnimationInfo> const& frames, QImage* image, double progress);
    // The frame drawn straight into the image, the picture's way round: under its own transform, as the rest is.
    static void drawFrameDirectly(QImage* image, AnimationInfo const& frame, bool rtlEnabled);
    // The frame through its flat picture; false when it is not drawn that way (the caller then draws it directly):
    // a frame that does not turn only from a picture that is or can be kept. Under m_lock (read).
    bool drawFrameFromPicture(QImage* image, AnimationInfo const& frame, bool turned);
    // A flat picture of w x h drawn under a turn about the x axis (else the y axis) that maps it into the frame.
    static void drawTurnedPicture(QPainter& painter, QImage const& picture, QTransform const& transform, bool aboutX,
                                  double w, double h, QSize frameSize);
    // Forgets the kept pictures; called wherever the lists are replaced, under m_lock for writing.
    void dropFramePictures();

    std::vector<AnimationInfo> m_frames;     // the entrance, first frame first
    std::vector<AnimationInfo> m_backFrames; // the exit, first frame first
    int m_animationTimeMs = 0;

private:
    // What a flat picture depends on, besides the list build it belongs to: the frame's picture, its colours and
    // width, the direction and the frame size.
    struct FramePicture
    {
        QSvgRenderer const* renderer = nullptr;
        quint64 colors[4] = {};
        double width = 0.0;
        bool rtl = false;
        QSize frameSize;
        QImage picture;
        bool direct = false; // the frame is drawn directly (a text runs past the design)
    };
    // The coverage of one text block drawn alone into a flat picture's size, cut to the pixels it covers: the same
    // for every frame whose block differs only in its colour.
    struct TextLayer
    {
        bool subtitle = false;
        Title block; // the block as drawn (in white)
        bool rtl = false;
        QSize pictureSize;
        QSize svgSize;
        RectPosition placed; // the flat frame's rectangle in the picture
        QImage image;        // Alpha8; null when the block covers no pixel
        QPoint offset;       // of image in the picture
    };
    // The frame flat into picture (transparent, of the title's drawn size; flat is the frame placed to fill it):
    // the design, then each text block through its layer. The layers not kept yet are added to made, for the
    // caller to keep once it knows that the picture is used. Under m_lock (read).
    void drawFlatPicture(QImage& picture, AnimationInfo const& flat, std::vector<TextLayer>& made);
    // One text block of the flat frame laid over picture in the block's colour, through its kept layer or one
    // made now and added to made. Under m_lock (read).
    void drawTextLayer(QImage& picture, AnimationInfo const& flat, bool subtitle, std::vector<TextLayer>& made);
    mutable std::mutex m_picturesMutex;
    std::vector<FramePicture> m_pictures; // guarded by m_picturesMutex
    // Whether frames that do not turn are drawn from pictures in this list build: 1 yes, 0 no, -1 not yet decided
    // (guarded by m_picturesMutex).
    int m_placedLooksShared = -1;
    std::vector<TextLayer> m_textLayers; // guarded by m_picturesMutex
    // Whether the two lists together show at most a few looks. Under m_lock.
    bool framesShareFewLooks() const;
    std::size_t m_pictureBytes = 0; // guarded by m_picturesMutex
};

} // namespace core::video::lower_third
