#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::gif {

// Writes an animated GIF one frame at a time. Every frame covers the whole picture, carries a colour table of its
// own (up to 256 colours picked for that frame) and the time it stays on screen; the animation loops for ever.
// Used by one thread at a time.
class AnimationWriter
{
public:
    AnimationWriter();
    // Finishes an open file as end() does.
    ~AnimationWriter();

    AnimationWriter(AnimationWriter const&) = delete;
    AnimationWriter& operator=(AnimationWriter const&) = delete;

    // The longest time a GIF frame can stay on screen, in hundredths of a second.
    static constexpr int maxDelayCentiseconds = 65535;

    // Creates the file (UTF-8 path) for pictures of that size, 1 to 65535 pixels each way. An existing file is
    // never replaced: the recorder names new files, so one already there belongs to someone else. False with
    // errorText() set when the size is out of range or the file cannot be created; a writer that is open already
    // refuses too.
    bool begin(std::string const& path, int width, int height);
    bool isOpen() const;
    // Appends one frame: `pixels` holds height rows of width 32-bit pixels in byte order blue, green, red and a
    // fourth byte that is ignored (GIF frames are opaque), `stride` bytes from row to row. The delay is clamped to
    // 0..maxDelayCentiseconds. False when the writer is not open or the frame cannot be written.
    bool writeFrame(std::uint8_t const* pixels, int stride, int delayCentiseconds);
    // Writes the end of the file and closes it; false when that failed. Nothing happens when the writer is not open.
    bool end();

    // Why the last call failed, for the log.
    std::string const& errorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::gif
