#pragma once

#include <QSize>

namespace platform::metal {
class RenderEncoder;
}

namespace core::video::metal {

// Where a painter function takes its shader variant and its fragment bytes from: the effects of a layer.
class IFragmentShader
{
public:
    virtual ~IFragmentShader() = default;

    virtual bool usePalette() const = 0;
    virtual bool useRoundedCorners() const = 0;
    virtual bool useChromaKey() const = 0;
    // 0 the YUV ellipsoid, 1 HSL keying.
    virtual int chromaKeyAlgorithm() const = 0;
    // Whether the HSL key shrinks the keyed contours (a shrink radius of at least 1).
    virtual bool chromaKeyShrinks() const = 0;
    // What the alpha is scaled by, 0 to 1.
    virtual float opacity() const = 0;
    // Binds the effects' fragment bytes from index firstIndex on, one index per block; noise draws take no key and
    // take the palette only while it is on.
    virtual void setUniformValues(platform::metal::RenderEncoder& encoder, unsigned firstIndex, QSize const& targetSize,
                                  bool noise) = 0;
};

} // namespace core::video::metal
