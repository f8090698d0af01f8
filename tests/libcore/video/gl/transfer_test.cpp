// Moving pixels between main memory and textures on Mesa under Xvfb: every upload path against two read-backs
// (the downloader's and a plain glReadPixels), strides, the buffer rings and their refusals, and single pixels.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/transfer/image_uploader.h"
#include "libcore/video/gl/transfer/pbo_image_downloader.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"
#include "libcore/video/gl/transfer/pixel_downloader.h"
#include "libcore/video/gl/transfer/texture_downloader.h"
#include "libcore/video/gl/transfer/texture_uploader.h"

#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QFile>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

// Everything in a namespace of its own: the test program is built in unity batches.
namespace transfer_test {

using core::gl::ImageUploader;
using core::gl::PBOImageDownloader;
using core::gl::PBOImageUploader;
using core::gl::PixelBufferObject;
using core::gl::PixelDownloader;
using core::gl::Texture;
using core::gl::TextureDownloader;
using core::gl::TextureUploader;
using gl_transfer_test::GlTest;
using gl_transfer_test::randomImage;
using gl_transfer_test::readBack;
using gl_transfer_test::sameBytes;

constexpr unsigned long long longWaitNs = 10'000'000'000ull;

// The downloader's answer for a texture: started, waited for and copied with one buffer.
QImage downloaded(Texture* texture)
{
    // The downloader is local and keeps its default single buffer, so the frame started here is
    // the one that comes back. With more buffers the copy would lag behind the start.
    PBOImageDownloader downloader;
    // The caller keeps owning the texture. Callers pass textures that live on the stack or in a
    // unique_ptr, so the sample must not delete it.
    std::shared_ptr<core::media::IVideoSample> sample = std::make_shared<core::media::TextureSample>(texture, false);
    downloader.startDownloading(sample);
    downloader.waitLatestReady(longWaitNs);
    QImage image;
    // The wait's result is ignored and the copy decides. On failure the caller gets a null image,
    // whose 0x0 size matches no frame used here.
    if (!downloader.copyLatestReady(image))
        return {};
    return image;
}

// The sample borrows the texture, so the texture has to outlive every use of the sample.
std::shared_ptr<core::media::IVideoSample> sampleOf(Texture* texture)
{
    return std::make_shared<core::media::TextureSample>(texture, false);
}

// Each value selects a branch in Uploading::upload, a buffer count in its constructor and a part
// of the test name. A new value needs all three, plus an entry in the instantiated list, or it
// fails or is never run.
enum class Path
{
    ImageUploader,         // directly, row by row (the image's stride)
    TextureUploaderDirect, // directly, in one piece
    PBOUploaderNoBuffer,   // the preview's uploader without buffers: directly
    PBOUploaderOneBuffer,  // the factory's uploader: through one unpack buffer
    PBOUploaderTwoBuffers, // through a ring of two, the second upload through the other buffer
};

struct SizeCase
{
    int width;
    int height;
};

// The text becomes part of a GoogleTest case name, so it may hold only letters, digits and
// underscores and must differ for each path. The final return is reached only by a value outside
// the enumerators.
std::string nameOf(Path path)
{
    switch (path) {
    case Path::ImageUploader:
        return "ImageUploader";
    case Path::TextureUploaderDirect:
        return "TextureUploaderDirect";
    case Path::PBOUploaderNoBuffer:
        return "PBOUploaderNoBuffer";
    case Path::PBOUploaderOneBuffer:
        return "PBOUploaderOneBuffer";
    case Path::PBOUploaderTwoBuffers:
        return "PBOUploaderTwoBuffers";
    }
    return "unknown";
}

// One upload path with the objects it keeps between frames.
class Uploading
{
public:
    explicit Uploading(Path path) : m_path(path)
    {
        // One buffer for PBOUploaderOneBuffer, two for PBOUploaderTwoBuffers and none for the
        // rest. This count is all that tells the three PBO paths apart, since they share one
        // branch in upload.
        int const buffers = path == Path::PBOUploaderOneBuffer ? 1 : path == Path::PBOUploaderTwoBuffers ? 2 : 0;
        m_uploader = std::make_unique<PBOImageUploader>(GlTest::functions(), buffers);
    }

    // frame is premultiplied ARGB32; every path must hand its bytes over untouched.
    ::testing::AssertionResult upload(QImage const& frame)
    {
        switch (m_path) {
        // The QImage built here wraps the frame's memory without copying it, so it must not
        // outlive frame. Only the format label changes; no pixel is multiplied or divided by its
        // alpha.
        case Path::ImageUploader: {
            // The same bytes under the straight format, which the uploader takes without converting.
            QImage const bytes(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(),
                               QImage::Format_ARGB32);
            // The uploader returns a new texture that the caller owns. The new one is created
            // before reset deletes the old, so a pointer taken from texture() for the previous
            // frame dangles after this line.
            m_texture.reset(static_cast<Texture*>(ImageUploader().upload(bytes)));
            return m_texture ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no texture";
        }
        case Path::TextureUploaderDirect: {
            // Made on the first frame and kept, so the second frame overwrites a texture that
            // already has storage and contents.
            if (!m_texture)
                m_texture = std::make_unique<Texture>(GL_RGBA, 0, true);
            TextureUploader uploader;
            // A 32-bit ARGB pixel of a QImage lies in memory as B, G, R, A on a little-endian
            // machine. GL_RGBA here would swap red and blue.
            uploader.setInputFormat(GL_BGRA);
            // Stride 0 stands for rows without gaps. That holds for this format: a row is width x
            // 4 bytes, already a multiple of the four bytes QImage aligns to, so 641 pixels take
            // exactly 2564 bytes.
            if (!uploader.upload(m_texture.get(), nullptr, frame.width(), frame.height(), 0, frame.constBits()))
                return ::testing::AssertionFailure() << "upload failed";
            // The round trip compares size() as well as allocatedSize(), and on this path the
            // caller records the size. The PBO branch below makes no such call, yet its texture
            // has to report the same size.
            m_texture->setSize(frame.size());
            return ::testing::AssertionSuccess();
        }
        case Path::PBOUploaderNoBuffer:
        case Path::PBOUploaderOneBuffer:
        case Path::PBOUploaderTwoBuffers:
            // Created once, then reused for the second frame. Built with false, the texture has no
            // OpenGL object yet: its id is still 0 until an upload succeeds.
            if (!m_texture)
                m_texture = std::make_unique<Texture>(GL_RGBA, 0, false);
            if (!m_uploader->upload(frame, m_texture.get()))
                return ::testing::AssertionFailure() << "upload failed";
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure();
    }

    // Still owned by this object. Fetch it again after each upload, because the ImageUploader path
    // replaces the texture.
    Texture* texture() const { return m_texture.get(); }

private:
    Path const m_path;
    std::unique_ptr<PBOImageUploader> m_uploader;
    // Null before the first upload, and again if ImageUploader returns nothing.
    std::unique_ptr<Texture> m_texture;
};

// The tuple's order has to match the order of the lists given to Combine and the get<0> and get<1>
// calls in the name generator.
class TransferRoundTripTest : public GlTest, public ::testing::WithParamInterface<std::tuple<Path, SizeCase>>
{
};

// The frames of a size and seed, made once for all the paths: a 4K frame of random bytes takes a while.
QImage sharedFrame(SizeCase size, std::uint32_t seed)
{
    // Lives until the program ends. Five sizes and two seeds give ten entries; the two 4K frames
    // take 3840 x 2160 x 4 = 33,177,600 bytes each.
    static std::map<std::tuple<int, int, std::uint32_t>, QImage> frames;
    auto const key = std::make_tuple(size.width, size.height, seed);
    auto found = frames.find(key);
    if (found == frames.end())
        found = frames
                    .emplace(key, randomImage(size.width, size.height, QImage::Format_ARGB32_Premultiplied, seed))
                    .first;
    // Returned by value, but QImage shares its pixels between copies until one is written to, so
    // no frame is duplicated here.
    return found->second;
}

TEST_P(TransferRoundTripTest, EveryPixelComesBackUnchanged)
{
    auto const [path, size] = GetParam();
    // One object serves both frames; a new one per frame would hide errors in reusing a texture or
    // in moving to the next ring buffer.
    Uploading uploading(path);
    // Two frames, so that the paths that reuse a texture (or a ring buffer) are seen replacing what they hold.
    for (std::uint32_t seed : {7u, 8u}) {
        QImage const frame = sharedFrame(size, seed);
        // This has to stop the test, since after a failed upload the texture may be null and the
        // next lines dereference it.
        ASSERT_TRUE(uploading.upload(frame)) << "frame " << seed;
        Texture* const texture = uploading.texture();
        EXPECT_EQ(texture->size(), frame.size());
        EXPECT_EQ(texture->allocatedSize(), frame.size());
        // Reading back in two independent ways separates the causes: if both comparisons fail, the
        // upload is suspect; if just one does, look at that way of reading first.
        EXPECT_TRUE(sameBytes(readBack(*texture), frame)) << "plain read-back of frame " << seed;
        EXPECT_TRUE(sameBytes(downloaded(texture), frame)) << "downloader, frame " << seed;
    }
    EXPECT_EQ(takeErrors(), 0u);
}

// Five paths times five sizes make 25 cases, with names such as PBOUploaderOneBuffer_641x7. Two
// equal names would be rejected by GoogleTest.
INSTANTIATE_TEST_SUITE_P(SizeClasses, TransferRoundTripTest,
                         ::testing::Combine(::testing::Values(Path::ImageUploader, Path::TextureUploaderDirect,
                                                              Path::PBOUploaderNoBuffer, Path::PBOUploaderOneBuffer,
                                                              Path::PBOUploaderTwoBuffers),
                                            ::testing::Values(SizeCase{1, 1}, SizeCase{3, 2}, SizeCase{641, 7},
                                                              SizeCase{1920, 1080}, SizeCase{3840, 2160})),
                         [](::testing::TestParamInfo<std::tuple<Path, SizeCase>> const& info) {
                             SizeCase const size = std::get<1>(info.param);
                             return nameOf(std::get<0>(info.param)) + "_" + std::to_string(size.width) + "x" +
                                    std::to_string(size.height);
                         });

class TextureUploaderTest : public GlTest
{
};

// A frame whose rows lie stride bytes apart, the bytes between them filled with a marker that must not arrive.
struct PaddedFrame
{
    // For 5x3 pixels and 12 bytes of padding the stride is 5 x 4 + 12 = 32 and the block holds 96
    // bytes. Each row copies just its 20 pixel bytes, leaving the marker in the other 12.
    PaddedFrame(QImage const& tight, int padding)
        : stride(tight.width() * 4 + padding), bytes(std::size_t(stride) * std::size_t(tight.height()), '\xee')
    {
        for (int y = 0; y < tight.height(); ++y)
            std::memcpy(bytes.data() + std::size_t(y) * std::size_t(stride), tight.constScanLine(y),
                        std::size_t(tight.width()) * 4);
    }

    // Must stay declared before bytes: members are initialised in declaration order, and the size
    // of bytes is computed from stride.
    int stride;
    std::vector<char> bytes;
};

TEST_F(TextureUploaderTest, RowStrideWiderThanThePixelsCopiesOnlyThePixels)
{
    QImage const tight = randomImage(5, 3, QImage::Format_ARGB32_Premultiplied, 21);
    for (bool throughBuffer : {false, true}) {
        SCOPED_TRACE(throughBuffer ? "through a buffer" : "directly");
        // The 32-byte stride is a whole number of pixels, eight per row, of which five belong to
        // the image.
        PaddedFrame const padded(tight, 12);
        PixelBufferObject buffer(GL_PIXEL_UNPACK_BUFFER, functions());
        Texture texture(GL_RGBA, 0, true);
        TextureUploader uploader;
        uploader.setInputFormat(GL_BGRA);
        ASSERT_TRUE(uploader.upload(&texture, throughBuffer ? &buffer : nullptr, tight.width(), tight.height(),
                                    padded.stride, padded.bytes.data()));
        if (throughBuffer) {
            // 60 bytes, not the 96 of the padded source: the gaps are dropped on the way into the
            // buffer, so the buffer holds tight rows.
            EXPECT_EQ(buffer.getByteSize(), 5u * 3u * 4u);
            // Checked before the comparison because two null fences would also compare equal.
            ASSERT_FALSE(buffer.getFence().isNull()) << "a fence shared by buffer and texture";
            EXPECT_EQ(buffer.getFence(), texture.getFence());
        }
        EXPECT_TRUE(sameBytes(readBack(texture), tight));
    }
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(TextureUploaderTest, UnpackAlignmentAppliesDuringTheUploadOnly)
{
    // One-byte pixels, 3 to a row: OpenGL's default alignment of 4 would read each row from a 4-byte boundary.
    char const rows[] = {10, 20, 30, 40, 50, 60};
    Texture texture(GL_RED, 0, true);
    TextureUploader uploader;
    uploader.setInputFormat(GL_RED);
    // With an alignment of 4 the second row would start at byte 4, so it would begin with 50
    // instead of 40 and run past the end of the six-byte array.
    uploader.setUnpackAlignment(1);
    EXPECT_EQ(uploader.getUnpackAlignment(), 1);
    ASSERT_TRUE(uploader.upload(&texture, nullptr, 3, 2, 0, rows));
    // Starts at 0, which is not a legal alignment, so a query that wrote nothing could not pass
    // for the expected 4.
    GLint alignment = 0;
    functions()->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "put back after the upload";

    QImage const image = readBack(texture);
    // Gathered row by row, left to right, which is the order of the source bytes, so the two lists
    // compare directly.
    std::vector<int> red;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            red.push_back(qRed(image.pixel(x, y)));
    EXPECT_EQ(red, (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(TextureUploaderTest, BufferThatCannotBeMappedFailsAndLeavesTheTextureAlone)
{
    QImage const before = randomImage(4, 4, QImage::Format_ARGB32_Premultiplied, 1);
    QImage const after = randomImage(4, 4, QImage::Format_ARGB32_Premultiplied, 2);
    Texture texture(GL_RGBA, 0, true);
    TextureUploader uploader;
    uploader.setInputFormat(GL_BGRA);
    // Gives the texture known contents and storage of the same size, so any write by the failing
    // upload below would show in the final comparison.
    ASSERT_TRUE(uploader.upload(&texture, nullptr, 4, 4, 0, before.constBits()));

    // A buffer whose OpenGL object is gone: binding it fails, and so does every mapping.
    PixelBufferObject buffer(GL_PIXEL_UNPACK_BUFFER, functions());
    // Deletes the object behind the wrapper's back: buffer still holds the id and is still passed
    // as a valid pointer, so the upload gets as far as mapping.
    GLuint const id = buffer.id();
    functions()->glDeleteBuffers(1, &id);

    // Starts as true so that the expectation below depends on the upload really returning false.
    bool uploaded = true;
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy(
        [&] { uploaded = uploader.upload(&texture, &buffer, 4, 4, 0, after.constBits()); });
    EXPECT_FALSE(uploaded);
    bool logged = false;
    // One record must match in text, module and function together. Other records, such as those
    // about the failed binding, are allowed.
    for (auto const& record : records)
        logged =
            logged || (record.text == "Unable to map PBO!" && record.module == "gl" && record.function == "upload");
    EXPECT_TRUE(logged) << test_support::countText(records, "Unable to map PBO!") << " records with the text";
    // The failed binding is expected to raise OpenGL errors. They are taken off here, before the
    // read-back, and their value is not checked.
    takeErrors();
    EXPECT_TRUE(sameBytes(readBack(texture), before));
}

TEST_F(TextureUploaderTest, RefusesWhatItCannotUpload)
{
    char const pixel[4] = {1, 2, 3, 4};
    Texture texture(GL_RGBA, 0, true);
    TextureUploader uploader;
    // Each call spoils one argument and keeps the others usable: texture, data, width, then
    // height. A refusal therefore points to one check.
    EXPECT_FALSE(uploader.upload(nullptr, nullptr, 1, 1, 0, pixel));
    EXPECT_FALSE(uploader.upload(&texture, nullptr, 1, 1, 0, nullptr));
    EXPECT_FALSE(uploader.upload(&texture, nullptr, 0, 1, 0, pixel));
    EXPECT_FALSE(uploader.upload(&texture, nullptr, 1, 0, 0, pixel));
    // The size of a default QSize. If any of the refused calls had specified storage, a different
    // size would stand here.
    EXPECT_EQ(texture.allocatedSize(), QSize(-1, -1)) << "nothing was specified";
}

class ImageUploaderTest : public GlTest
{
};

TEST_F(ImageUploaderTest, ImagesOfAnyFormatBecomeRgbaTexturesTopRowFirst)
{
    struct Case
    {
        char const* name;
        QImage::Format format;
    };
    for (Case const& c : {Case{"RGB32", QImage::Format_RGB32}, Case{"ARGB32", QImage::Format_ARGB32},
                          Case{"RGB888 (converted)", QImage::Format_RGB888},
                          Case{"premultiplied (converted)", QImage::Format_ARGB32_Premultiplied}}) {
        SCOPED_TRACE(c.name);
        QImage image(3, 2, c.format);
        // A new QImage has undefined pixels, so the fill has to come before the two marked ones.
        image.fill(QColor(0, 0, 255));
        // The marks sit in opposite corners. In a texture stored upside down, (0, 0) would read as
        // the blue fill. All colours are opaque, so premultiplied and straight values are equal
        // and one set of expectations serves every format.
        image.setPixelColor(0, 0, QColor(10, 200, 30));
        image.setPixelColor(2, 1, QColor(250, 5, 60));
        // The uploader hands over ownership through a raw pointer; the unique_ptr frees the
        // texture at the end of each round.
        std::unique_ptr<Texture> texture(static_cast<Texture*>(ImageUploader().upload(image)));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->size(), QSize(3, 2));
        EXPECT_EQ(texture->internalFormat(), unsigned(GL_RGBA));
        PixelDownloader pixels;
        EXPECT_EQ(pixels.getPixel(QPoint(0, 0), texture.get()), QColor(10, 200, 30));
        EXPECT_EQ(pixels.getPixel(QPoint(2, 1), texture.get()), QColor(250, 5, 60));
        EXPECT_EQ(pixels.getPixel(QPoint(1, 0), texture.get()), QColor(0, 0, 255));
    }
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(ImageUploaderTest, FilesAndColours)
{
    test_support::TempFolder folder;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(QColor(12, 34, 56));
    QString const path = QString::fromStdString(folder.str()) + "/picture.png";
    // PNG is lossless, so the exact colour can be expected from the uploaded file further down.
    ASSERT_TRUE(picture.save(path));
    QString const notAPicture = QString::fromStdString(folder.str()) + "/notes.png";
    {
        // The block closes the file, and so flushes its bytes, before the uploader tries to read
        // it.
        QFile file(notAPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    ImageUploader const uploader;
    // Four ways to have no image: an empty path, a missing file, a file that does not decode and a
    // null QImage. Each answers null, not an empty texture.
    EXPECT_EQ(uploader.upload(QString()), nullptr);
    EXPECT_EQ(uploader.upload(QString::fromStdString(folder.str()) + "/missing.png"), nullptr);
    EXPECT_EQ(uploader.upload(notAPicture), nullptr);
    EXPECT_EQ(uploader.upload(QImage()), nullptr);

    PixelDownloader pixels;
    std::unique_ptr<core::media::ITexture> fromFile(uploader.upload(path));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->size(), QSize(4, 3));
    EXPECT_EQ(pixels.getPixel(QPoint(3, 2), fromFile.get()), QColor(12, 34, 56));

    std::unique_ptr<core::media::ITexture> filled(uploader.upload(QColor(200, 100, 50, 128), 6, 5));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->size(), QSize(6, 5));
    // Premultiplied storage would give a red of about 200 x 128 / 255 = 100 instead of 200.
    EXPECT_EQ(pixels.getPixel(QPoint(5, 4), filled.get()), QColor(200, 100, 50, 128)) << "straight alpha, as given";
    EXPECT_EQ(takeErrors(), 0u);
}

class PBOImageUploaderTest : public GlTest
{
};

TEST_F(PBOImageUploaderTest, TwoBuffersTakeTurns)
{
    PBOImageUploader uploader(functions(), 2);
    Texture texture(GL_RGBA, 0, false);
    std::vector<PixelBufferObject*> used;
    std::vector<bool> fenceShared;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        // Taken before the upload, which moves the ring on; asked for afterwards, currentPBO()
        // would name the other buffer.
        PixelBufferObject* const buffer = uploader.currentPBO();
        used.push_back(buffer);
        QImage const frame = randomImage(8, 4, QImage::Format_ARGB32_Premultiplied, seed);
        ASSERT_TRUE(uploader.upload(frame, &texture));
        // The upload has to leave one fence on both objects. The null check keeps two missing
        // fences from counting as shared.
        fenceShared.push_back(!buffer->getFence().isNull() && buffer->getFence() == texture.getFence());
        EXPECT_TRUE(sameBytes(readBack(texture), frame));
    }
    ASSERT_EQ(used.size(), 3u);
    // The third upload returns to the first buffer, which shows a ring of two and not a new buffer
    // per frame.
    EXPECT_NE(used[0], used[1]);
    EXPECT_EQ(used[0], used[2]);
    EXPECT_EQ(fenceShared, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(uploader.waitReady(longWaitNs));
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(PBOImageUploaderTest, RefusesOtherImagesAndTextures)
{
    PBOImageUploader uploader(functions(), 1);
    Texture texture(GL_RGBA, 0, false);
    QImage const straight = randomImage(4, 4, QImage::Format_ARGB32, 5);

    bool uploaded = true;
    std::vector<test_support::LogRecord> const records =
        test_support::recordsLoggedBy([&] { uploaded = uploader.upload(straight, &texture); });
    EXPECT_FALSE(uploaded);
    ASSERT_EQ(test_support::countText(records, "PBOImageUploader: image format not tested/implemented"), 1u);
    for (auto const& record : records) {
        if (record.text == "PBOImageUploader: image format not tested/implemented") {
            EXPECT_EQ(record.module, "gl");
            EXPECT_EQ(record.function, "upload");
        }
    }
    // The texture was built without an OpenGL object, so an id of 0 shows that the format was
    // refused before anything was created.
    EXPECT_EQ(texture.textureId(), 0u) << "nothing was made for the refused image";

    QImage const frame = randomImage(4, 4, QImage::Format_ARGB32_Premultiplied, 6);
    EXPECT_FALSE(uploader.upload(QImage(), &texture));
    EXPECT_FALSE(uploader.upload(frame, nullptr));
}

TEST_F(PBOImageUploaderTest, ReadinessNeedsABuffer)
{
    PBOImageUploader direct(functions(), 0);
    EXPECT_EQ(direct.currentPBO(), nullptr);
    // Without buffers there is nothing to wait for, and the answer is false even with a long
    // timeout.
    EXPECT_FALSE(direct.waitReady(longWaitNs));

    PBOImageUploader buffered(functions(), 1);
    EXPECT_TRUE(buffered.waitReady(0)) << "a buffer without a fence is ready";
}

TEST_F(PBOImageUploaderTest, TextureStorageFollowsTheImageSize)
{
    PBOImageUploader uploader(functions(), 1);
    Texture texture(GL_RGBA, 0, false);
    // The repeated size covers reuse of storage. The change to 7x3 then has to respecify it: if
    // the larger storage were kept, allocatedSize() would still say 16x9.
    for (QSize const size : {QSize(16, 9), QSize(16, 9), QSize(7, 3)}) {
        QImage const frame = randomImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied, 9);
        ASSERT_TRUE(uploader.upload(frame, &texture));
        EXPECT_EQ(texture.size(), size);
        EXPECT_EQ(texture.allocatedSize(), size);
        EXPECT_TRUE(sameBytes(readBack(texture), frame));
    }
    EXPECT_EQ(takeErrors(), 0u);
}

class ImageDownloaderTest : public GlTest
{
protected:
    // A texture per frame, each of one grey level, so a copied image tells which frame it is.
    std::unique_ptr<Texture> frameTexture(int level, QSize size = QSize(6, 4))
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // With alpha 255 the premultiplied and straight values are the same, so the level read
        // back is the level given.
        image.fill(qRgba(level, level, level, 255));
        PBOImageUploader uploader(functions(), 0);
        auto texture = std::make_unique<Texture>(GL_RGBA, 0, false);
        // An EXPECT because GoogleTest's ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(uploader.upload(image, texture.get()));
        return texture;
    }

    // A grey level lies between 0 and 255, so -1 cannot be mistaken for a frame.
    static int levelOf(QImage const& image) { return image.isNull() ? -1 : qRed(image.pixel(0, 0)); }
};

TEST_F(ImageDownloaderTest, RingOfThreeCopiesTheFrameStartedTwoDownloadsEarlier)
{
    PBOImageDownloader downloader;
    downloader.setBufferCount(3);
    EXPECT_EQ(downloader.bufferCount(), 3u);
    // Keeps each texture alive for the whole test, since the samples only borrow them and a frame
    // is copied two rounds after it was started.
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<int> copied;
    for (int level : {10, 20, 30, 40, 50}) {
        textures.push_back(frameTexture(level));
        std::shared_ptr<core::media::IVideoSample> sample = sampleOf(textures.back().get());
        downloader.startDownloading(sample);
        downloader.waitLatestReady(longWaitNs);
        QImage image;
        // After 10, 20 and 30 have filled the three buffers, the ring is back at the one holding
        // 10. Starting 40 overwrites that buffer, and the next in turn holds 20.
        copied.push_back(downloader.copyLatestReady(image) ? levelOf(image) : -1);
    }
    // Nothing is ready until the ring has gone round once.
    EXPECT_EQ(copied, (std::vector<int>{-1, -1, 10, 20, 30}));
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(ImageDownloaderTest, OneBufferCopiesTheFrameJustStarted)
{
    PBOImageDownloader downloader;
    EXPECT_EQ(downloader.bufferCount(), 1u);
    // The second round uses the same downloader, so it has to replace 60 in its only buffer; a
    // stale copy would give 60 again.
    for (int level : {60, 70}) {
        std::unique_ptr<Texture> const texture = frameTexture(level, QSize(5, 3));
        std::shared_ptr<core::media::IVideoSample> sample = sampleOf(texture.get());
        downloader.startDownloading(sample);
        downloader.waitLatestReady(longWaitNs); // its answer is not used, as in the frame grab
        QImage image;
        ASSERT_TRUE(downloader.copyLatestReady(image));
        EXPECT_EQ(image.size(), QSize(5, 3));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(levelOf(image), level);
    }
}

TEST_F(ImageDownloaderTest, NothingToCopyLeavesTheImageAlone)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Shares pixels with image for now; any write to image detaches it and leaves this copy as it
    // was.
    QImage const kept = image;

    PBOImageDownloader downloader;
    EXPECT_FALSE(downloader.copyLatestReady(image)) << "before any download";

    // Samples the downloader cannot read are passed over: the ring does not move.
    std::shared_ptr<core::media::IVideoSample> imageSample = std::make_shared<core::media::ImageSample>();
    std::shared_ptr<core::media::IVideoSample> empty = std::make_shared<core::media::TextureSample>(nullptr, false);
    std::shared_ptr<core::media::IVideoSample> none;
    // Covers a sample of another kind, a texture sample without a texture and a null pointer.
    for (auto* sample : {&imageSample, &empty, &none})
        downloader.startDownloading(*sample);
    // With one buffer, a single accepted start would be enough for a copy to succeed, so false
    // here means that all three were passed over.
    EXPECT_FALSE(downloader.copyLatestReady(image));
    EXPECT_EQ(image, kept);
}

TEST_F(ImageDownloaderTest, BufferCountGrowsAndShrinksAroundTheCurrentBuffer)
{
    PBOImageDownloader downloader;
    downloader.setBufferCount(3);
    // Zero is raised to one: the downloader keeps at least one buffer.
    downloader.setBufferCount(0);
    EXPECT_EQ(downloader.bufferCount(), 1u);

    // Shrinking drops the current buffer first, so a finished download in another one is what remains.
    downloader.setBufferCount(2);
    std::unique_ptr<Texture> const texture = frameTexture(90);
    std::shared_ptr<core::media::IVideoSample> sample = sampleOf(texture.get());
    downloader.startDownloading(sample);
    // The download went into the first buffer and made the second one current. Shrinking to one
    // drops the second, so the pending 90 survives, and the wait comes after the shrink.
    downloader.setBufferCount(1);
    downloader.waitLatestReady(longWaitNs);
    QImage image;
    ASSERT_TRUE(downloader.copyLatestReady(image));
    EXPECT_EQ(levelOf(image), 90);
}

TEST_F(ImageDownloaderTest, TextureDownloaderRefusesEmptyInput)
{
    TextureDownloader downloader;
    PixelBufferObject buffer(GL_PIXEL_PACK_BUFFER, functions());
    Texture empty(GL_RGBA, 0, true);
    std::unique_ptr<Texture> const texture = frameTexture(5);
    EXPECT_FALSE(downloader.download(nullptr, &buffer));
    EXPECT_FALSE(downloader.download(texture.get(), nullptr));
    EXPECT_FALSE(downloader.download(&empty, &buffer));
    // A width of zero is refused even though the height is valid.
    empty.setSize(0, 4);
    EXPECT_FALSE(downloader.download(&empty, &buffer));
    // Checked before the one valid download, which does set a fence; a refused call must leave the
    // buffer without one.
    EXPECT_TRUE(buffer.getFence().isNull());
    ASSERT_TRUE(downloader.download(texture.get(), &buffer));
    EXPECT_EQ(buffer.textureSize(), texture->size());
    // Six by four pixels at four bytes each, 96 in all.
    EXPECT_EQ(buffer.getByteSize(), 6u * 4u * 4u);
    EXPECT_FALSE(buffer.getFence().isNull());
}

TEST_F(ImageDownloaderTest, OneChannelTexturesComeBackAsBgra)
{
    // GL_RED texels read as BGRA: a buffer sized by the texture's one byte per pixel would be too small.
    char const red[] = {1, 2, 3, 4, 5, 6};
    Texture texture(GL_RED, 0, true);
    texture.bind();
    // Rows are three bytes long, so the default alignment would misread the second. This setting
    // belongs to the context, not the texture, and has to be put back to 4 or later uploads would
    // inherit it.
    functions()->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.loadData(GL_RED, 3, 2, GL_UNSIGNED_BYTE, red);
    functions()->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    texture.unbind();
    QImage const image = downloaded(&texture);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // Pixel (2, 1) is byte 1 x 3 + 2 = 5, whose value is 6. OpenGL fills the channels a red
    // texture lacks with 0 for green and blue and full alpha. The buffer needs 3 x 2 x 4 = 24
    // bytes, not 6.
    EXPECT_EQ(image.pixel(2, 1), qRgba(6, 0, 0, 255));
    EXPECT_EQ(takeErrors(), 0u);
}

class PixelDownloaderTest : public GlTest
{
};

TEST_F(PixelDownloaderTest, EachCallAnswersThePixelItIsAskedFor)
{
    QImage image(5, 4, QImage::Format_ARGB32_Premultiplied);
    // Each pixel is unique: red and alpha follow x, green follows y. The colours reach at most 200
    // while alpha stays at 251 or above, so these are valid premultiplied values.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(x * 50, y * 60, 7, 255 - x));
    PBOImageUploader uploader(functions(), 0);
    Texture texture(GL_RGBA, 0, false);
    ASSERT_TRUE(uploader.upload(image, &texture));

    PixelDownloader pixels;
    struct Case
    {
        QPoint point;
        QColor expected;
    };
    // Asking for (2, 1) twice shows that a repeated request gives the same answer. (4, 0) and (0,
    // 3) catch a vertical flip: flipped, (4, 0) would have a green of 180 instead of 0.
    Case const cases[] = {
        {{0, 0}, QColor(0, 0, 7, 255)},    {{4, 3}, QColor(200, 180, 7, 251)}, {{2, 1}, QColor(100, 60, 7, 253)},
        {{2, 1}, QColor(100, 60, 7, 253)}, {{4, 0}, QColor(200, 0, 7, 251)},   {{0, 3}, QColor(0, 180, 7, 255)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(pixels.getPixel(c.point, &texture), c.expected) << c.point.x() << ", " << c.point.y();
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(PixelDownloaderTest, OutsideTheTextureIsOpaqueBlackWithoutARead)
{
    Texture texture(GL_RGBA, 0, false);
    QImage white(4, 3, QImage::Format_ARGB32_Premultiplied);
    // White differs from the opaque black answer in every colour channel, so a read that was
    // clamped to the edge would be noticed.
    white.fill(Qt::white);
    ASSERT_TRUE(PBOImageUploader(functions(), 0).upload(white, &texture));

    core::gl::Framebuffer framebuffer;
    // Uses the test's framebuffer, so an attached texture reveals that a read began. The
    // framebuffer is declared first and therefore outlives the downloader.
    PixelDownloader pixels(&framebuffer);
    // For a 4x3 texture these are the first column and row beyond the far edges, one step before
    // the near ones, and the far corner.
    for (QPoint const point : {QPoint(4, 0), QPoint(0, 3), QPoint(-1, 0), QPoint(0, -1), QPoint(4, 3)}) {
        EXPECT_EQ(pixels.getPixel(point, &texture), QColor(0, 0, 0, 255)) << point.x() << ", " << point.y();
        EXPECT_EQ(framebuffer.attachedTexture(), nullptr) << "no read started";
    }
    EXPECT_EQ(pixels.getPixel(QPoint(0, 0), nullptr), QColor(0, 0, 0, 255));
    // The last valid pixel, next to the refused (4, 3). It is read after the loop because a read
    // uses the framebuffer that the loop expects to have no texture attached.
    EXPECT_EQ(pixels.getPixel(QPoint(3, 2), &texture), QColor(255, 255, 255, 255)) << "through the given framebuffer";
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace transfer_test
