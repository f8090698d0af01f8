#pragma once

#include <QColor>
#include <QSize>

#include <cstdint>

namespace core::media {

// A texture of a GPU render back-end. Changing the size leaves the contents undefined; clearing is only requested
// here and carried out by the back-end before the texture's next use.
class ITexture
{
public:
    virtual ~ITexture() = default;

    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    virtual QSize size() const = 0;
    virtual void setSize(QSize const& size) = 0;
    virtual void setSize(unsigned int width, unsigned int height) = 0;
    virtual void setClearColor(QColor const& color) = 0;
    virtual QColor clearColor() const = 0;
    virtual void setNeedClearing(bool need) = 0;
    virtual bool isNeedClearing() const = 0;
};

} // namespace core::media
