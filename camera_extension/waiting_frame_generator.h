#pragma once

#include "camera_extension/frame_description.h"
#include "camera_extension/pixel_buffer.h"

#include <QString>

#include <cstdint>
#include <vector>

class QImage;

namespace camera_extension {

// Draws the picture the clients see while the main program sends nothing: the bundled "WaitingFrame" picture
// fitted to the output size, with a light stripe that moves one row per frame down and up again, so that a client
// can tell a live camera from a frozen one.
class WaitingFrameGenerator
{
public:
    // The picture compiled into the program.
    static QString const kDefaultPicturePath;

    explicit WaitingFrameGenerator(QString const& picturePath = kDefaultPicturePath);

    void runToPixelBuffer(media::PixelBuffer& buffer);
    void runToBuffer(std::uint8_t* buffer, std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow);

private:
    void readWaitingFrame(QString const& picturePath);
    void convertWaitingFrameToBGRA(QImage const& image);

    std::uint32_t _whiteStripeStartRow = 0;
    bool _whiteStripeIsAscending = false;
    FrameDescription _waitingFrameDesc;
    std::vector<std::uint8_t> _waitingFrameBuffer;
    std::uint64_t _prevWidth = 0;
    std::uint64_t _prevHeight = 0;
};

} // namespace camera_extension
