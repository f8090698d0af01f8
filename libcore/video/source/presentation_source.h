#pragma once

#include "libcore/video/source/duration_source.h"

namespace core::video::presentation {
class PresentationControl;
}

namespace core::video::source::info {
class PresentationInfo;
}

namespace core::video::source {

// A slide of a presentation, converted by the video core's presentation explorer and shared with every other
// source of the same file; the slideshow and the paging belong to the control. Loading while the presentation
// converts, failed when it could not be converted (or the engine has no explorer).
//
// Threads: draw on the video thread; everything else on the UI thread.
class Presentation : public DurationSource
{
    Q_OBJECT

public:
    Presentation(ICore* core, QSharedPointer<info::PresentationInfo> const& info, int id);
    // Gives up its use of the path's control at the explorer.
    ~Presentation() override;

    int state() const override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // The conversion error in words, once a conversion has failed.
    void drawForUser(QPainter* painter, QRectF const& rect) override;

    // Null when the engine has no presentation explorer.
    std::shared_ptr<presentation::PresentationControl> control() const;
    // The text drawForUser shows, empty while there is none.
    QString errorMessage() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
