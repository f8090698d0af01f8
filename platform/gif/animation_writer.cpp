#include "platform/gif/animation_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace platform::gif {
namespace {

constexpr int kMaxSide = 65535;
constexpr int kColours = 256;

std::string gifError(char const* what, int code)
{
    char const* text = GifErrorString(code);
    return std::string(what) + ": " + (text ? text : "unknown GIF error " + std::to_string(code));
}

} // namespace

struct AnimationWriter::Impl
{
    GifFileType* file = nullptr;
    int width = 0;
    int height = 0;
    std::string error;
    // Reused from frame to frame: the three colour planes the quantiser reads and the colour indices it writes.
    std::vector<GifByteType> red, green, blue, indices;

    bool fail(std::string text)
    {
        error = std::move(text);
        return false;
    }

    // Puts the application extension that makes viewers repeat the animation without end.
    bool putLoopForever()
    {
        static GifByteType const application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static GifByteType const loop[] = {1, 0, 0}; // sub-block 1, repeat count 0: for ever
        return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(file, sizeof application, application) == GIF_OK &&
               EGifPutExtensionBlock(file, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(file) == GIF_OK;
    }
};

AnimationWriter::AnimationWriter() : d(std::make_unique<Impl>()) {}

AnimationWriter::~AnimationWriter()
{
    end();
}

bool AnimationWriter::begin(std::string const& path, int width, int height)
{
    if (d->file)
        return d->fail("the GIF file is open already");
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return d->fail("a GIF picture is 1 to 65535 pixels each way, not " + std::to_string(width) + "x" +
                       std::to_string(height));
    if (path.empty())
        return d->fail("no file name");

    // giflib's own open would make the file readable by its owner only; a recording is an ordinary document.
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return d->fail("cannot create " + path + ": " + std::strerror(errno));
    int error = 0;
    GifFileType* file = EGifOpenFileHandle(fd, &error);
    if (!file) {
        ::close(fd);
        ::unlink(path.c_str());
        return d->fail(gifError("cannot start the GIF file", error));
    }
    d->file = file;
    EGifSetGifVersion(file, true);
    // No global colour table: every frame brings its own.
    if (EGifPutScreenDesc(file, width, height, 8, 0, nullptr) != GIF_OK || !d->putLoopForever()) {
        std::string const text = gifError("cannot write the GIF header", file->Error);
        end();
        // A file without its header is no GIF; the name was free before, so nothing of anyone else's goes.
        ::unlink(path.c_str());
        return d->fail(text);
    }
    d->width = width;
    d->height = height;
    std::size_t const pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    d->red.resize(pixels);
    d->green.resize(pixels);
    d->blue.resize(pixels);
    d->indices.resize(pixels);
    d->error.clear();
    return true;
}

bool AnimationWriter::isOpen() const
{
    return d->file != nullptr;
}

bool AnimationWriter::writeFrame(std::uint8_t const* pixels, int stride, int delayCentiseconds)
{
    if (!d->file)
        return d->fail("the GIF file is not open");
    if (!pixels || stride < d->width * 4)
        return d->fail("the frame's pixels do not cover the picture");

    std::size_t at = 0;
    for (int y = 0; y < d->height; ++y) {
        std::uint8_t const* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < d->width; ++x, ++at, row += 4) {
            d->blue[at] = row[0];
            d->green[at] = row[1];
            d->red[at] = row[2];
        }
    }
    int colours = kColours;
    GifColorType palette[kColours] = {};
    if (GifQuantizeBuffer(static_cast<unsigned>(d->width), static_cast<unsigned>(d->height), &colours, d->red.data(),
                          d->green.data(), d->blue.data(), d->indices.data(), palette) != GIF_OK)
        return d->fail("cannot choose the frame's colours");

    // The quantiser leaves unused entries black; the table itself must have a power-of-two length.
    ColorMapObject* map = GifMakeMapObject(kColours, palette);
    if (!map)
        return d->fail("out of memory for the frame's colour table");

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delayCentiseconds, 0, maxDelayCentiseconds);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    std::size_t const length = EGifGCBToExtension(&control, extension);

    bool ok = EGifPutExtension(d->file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK &&
              EGifPutImageDesc(d->file, 0, 0, d->width, d->height, false, map) == GIF_OK;
    for (int y = 0; ok && y < d->height; ++y)
        ok = EGifPutLine(d->file, d->indices.data() + static_cast<std::size_t>(y) * d->width, d->width) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok)
        return d->fail(gifError("cannot write the GIF frame", d->file->Error));
    return true;
}

bool AnimationWriter::end()
{
    if (!d->file)
        return true;
    int error = 0;
    // Frees the handle and closes the file whatever the outcome.
    bool const ok = EGifCloseFile(d->file, &error) == GIF_OK;
    d->file = nullptr;
    d->width = d->height = 0;
    if (!ok)
        return d->fail(gifError("cannot finish the GIF file", error));
    return true;
}

std::string const& AnimationWriter::errorText() const
{
    return d->error;
}

} // namespace platform::gif
