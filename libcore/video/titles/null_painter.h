#pragma once

#include "libcore/video/titles/i_painter.h"

namespace core::video::lower_third {

// Stands for no title on air: draws nothing and ends its exit as soon as it is asked to, with the id -1.
//
// Threads: keeps no state that changes, so any thread may call it.
class NullPainter : public IPainter
{
    Q_OBJECT

public:
    NullPainter();
    ~NullPainter() override;

    int getType() const override;
    void drawLowerThird(QImage* image) override;
    void updateLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void playAnimation() override;
    void playBackAnimation() override;
    void playLowerThird() override;
    int getLowerThirdId() const override;
    RectPosition const& getLowerThirdRectPosition() const override;
    void setIsRtlEnabled(bool enabled) override;

    // The type a null painter reports, one past the animation types.
    static constexpr int nullPainterType = 16;

private:
    RectPosition const m_rectPosition{};
};

} // namespace core::video::lower_third
