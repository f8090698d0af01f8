#include "libcore/video/titles/null_painter.h"

namespace core::video::lower_third {

NullPainter::NullPainter() = default;

NullPainter::~NullPainter() = default;

int NullPainter::getType() const
{
    return nullPainterType;
}

void NullPainter::drawLowerThird(QImage* /*image*/) {}

void NullPainter::updateLowerThird(MetaInfo const& /*metaInfo*/, AnimationFiles const& /*animationFiles*/) {}

void NullPainter::playAnimation() {}

void NullPainter::playBackAnimation()
{
    emit finishedBackAnimation(-1);
}

void NullPainter::playLowerThird() {}

int NullPainter::getLowerThirdId() const
{
    return -1;
}

RectPosition const& NullPainter::getLowerThirdRectPosition() const
{
    return m_rectPosition;
}

void NullPainter::setIsRtlEnabled(bool /*enabled*/) {}

} // namespace core::video::lower_third

#include "moc_null_painter.cpp"
