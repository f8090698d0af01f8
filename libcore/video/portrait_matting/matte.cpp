/*
 * Builds both kinds of matte, passing their main-memory mask through one conversion, so that
 * mask() gives 8-bit gray or a null image.
 */
#include "libcore/video/portrait_matting/matte.h"

#include <utility>

namespace core::video::portrait_matting {

namespace {

QImage grayscale(QImage mask)
{
    // A null mask stays null; a gray one is passed on without conversion.
    if (mask.isNull() || mask.format() == QImage::Format_Grayscale8)
        return mask;
    return mask.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

CpuMatte::CpuMatte(QImage mask, QRectF const& roi) : m_mask(grayscale(std::move(mask))), m_roi(roi) {}

namespace mac {

MetalMatte::MetalMatte(std::shared_ptr<platform::metal::Image> alphaMask, QImage mask, QRectF const& roi)
    : m_alphaMask(std::move(alphaMask)), m_mask(grayscale(std::move(mask))), m_roi(roi)
{}

} // namespace mac

} // namespace core::video::portrait_matting
