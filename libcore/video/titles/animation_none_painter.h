#pragma once

#include "libcore/video/titles/i_painter.h"

#include <QReadWriteLock>
#include <Qt>

#include <memory>

class QPainter;
class QPaintDevice;
class QRectF;
class QSvgRenderer;

namespace core::video::lower_third {

// A title with no entrance and no exit: drawn straight into every frame.
//
// It also holds the drawing of one title image that every painter and the package thumbnails share: the SVG
// background scaled to the title rectangle, then the two texts in fonts fitted to their boxes. The static members
// keep no state of their own; the scroll position and flags belong to the caller, under the caller's lock.
//
// Threads: made and updated on the user-interface thread, drawn on the video thread; the lock guards every field.
class AnimationNonePainter : public IPainter
{
    Q_OBJECT

public:
    AnimationNonePainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles);
    ~AnimationNonePainter() override;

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

    // The parts of a title image, which a drawing may be limited to: the SVG design and either text block. Each is
    // drawn where the whole drawing puts it, so that parts drawn apart and laid over each other in this order make
    // the whole image.
    enum TitlePart
    {
        DesignPart = 1,
        TitleTextPart = 2,
        SubtitleTextPart = 4,
        AllParts = 7
    };

    // Draws the title (the parts of it named by the TitlePart bits of parts) into the image, rotated by angle about
    // axis (Qt::ZAxis and 0 for none). rect receives the drawn height as a fraction of the image's height.
    static void drawLowerThirdOnImage(QImage* image, MetaInfo const& metaInfo,
                                      std::shared_ptr<QSvgRenderer> const& renderer, double angle, Qt::Axis axis,
                                      bool rtlEnabled, RectPosition& rect, bool titleMayScroll, bool subtitleMayScroll,
                                      float& titlePosition, bool& titleScrolling, bool& titleScrolledBefore,
                                      float& subtitlePosition, bool& subtitleScrolling, bool& subtitleScrolledBefore,
                                      int parts = AllParts);
    // The title block's text inside the drawn SVG rectangle svgRect.
    static void drawTitle(QPainter* painter, QRectF const& svgRect, MetaInfo const& metaInfo, bool rtlEnabled,
                          bool mayScroll, float& position, bool& scrolling, bool& scrolledBefore);
    // The subtitle block's text; nothing at all when the subtitle is not shown.
    static void drawSubtitle(QPainter* painter, QRectF const& svgRect, MetaInfo const& metaInfo, bool rtlEnabled,
                             bool mayScroll, float& position, bool& scrolling, bool& scrolledBefore);

private:
    MetaInfo m_title;
    mutable QReadWriteLock m_lock;
    std::shared_ptr<QSvgRenderer> m_renderer;
    int m_id = -1;
    float m_titlePosition = 0.5f;
    float m_subtitlePosition = 0.5f;
    bool m_rtlEnabled = false;
    bool m_svgLoaded = false;
    bool m_titleScrolling = false;
    bool m_titleScrolledBefore = false;
    bool m_subtitleScrolling = false;
    bool m_subtitleScrolledBefore = false;
};

// The process-wide cache of fonts fitted to a text height, shared by every painter and the thumbnails (any thread).
bool hasFontCache(QFont const& font, QString const& text, double height, QFont& result);
void insertTitleFontCache(QFont const& font, QString const& text, double height, QFont const& fitted);
void insertSubtitleFontCache(QFont const& font, QString const& text, double height, QFont const& fitted);

// Fits font's point size so that text is height pixels high on device; false when even 0.5 pt is too tall.
bool binarySearch(QPaintDevice* device, QFont const& font, QString const& text, double height, QFont& result);
// The height of text's bounding rectangle at the point size.
int getHeightFromFontPointSize(QPaintDevice* device, QFont const& font, QString const& text, double pointSize);

} // namespace core::video::lower_third
