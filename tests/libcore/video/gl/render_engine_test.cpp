// The OpenGL render engine and factory on Mesa under Xvfb: contexts that share objects with the "UI Shared" one,
// what the factory makes, and the render task thread serving on a context of this engine.

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/painter/texture_painter.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/gl/transfer/pbo_image_downloader.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"
#include "libcore/video/gl/transfer/pixel_downloader.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/render/task_manager.h"

#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/libcore/video/render/task_test_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QPoint>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

// Checks that contexts of one OpenGL share group see each other's textures, that the factory's
// products work on real pixels, and that a render task thread runs on its own context. Pixels go
// in through an uploader or the factory's data argument and come back through readBack for a byte
// comparison. Work on other threads reports through variables captured by reference, so a test
// waits for it before reading them. GL objects are used and dropped while a context of the share
// group is current, and results cross threads only after a flush or a fence wait.
VZ_USE_TEST_MAIN(gl_application);

// Everything in a namespace of its own: the test program is built in unity batches.
namespace engine_test {

using core::gl::Factory;
using core::gl::OffscreenContext;
using core::gl::RenderEngine;
using core::gl::Texture;
using gl_transfer_test::GlTest;
using gl_transfer_test::randomImage;
using gl_transfer_test::readBack;
using gl_transfer_test::sameBytes;

// Ten seconds in nanoseconds, the upper limit given to the fence and buffer waits. The value does
// not fit in 32 bits, hence the ull suffix.
constexpr unsigned long long engineWaitNs = 10'000'000'000ull;

// Runs work on a thread of its own with the context moved there and current, as the video and render task
// threads do, and waits for it.
void runOnThreadWith(OffscreenContext* context, std::function<void()> const& work)
{
    // A failed ASSERT in here leaves only the lambda: work is then skipped, the thread ends and
    // the caller carries on. Callers therefore have to check what work was meant to produce.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        ASSERT_TRUE(context->makeCurrent());
        work();
        // Released on the thread that made it current, since a context current on one thread
        // cannot be made current on another.
        context->doneCurrent();
    }));
    // Moved before the thread starts, so the context already belongs to that thread when
    // makeCurrent runs there.
    context->moveToThread(thread.get());
    thread->start();
    // Blocking here is what lets work capture the caller's locals by reference.
    thread->wait();
}

class RenderEngineTest : public GlTest
{
};

class FactoryTest : public GlTest
{
protected:
    // The shared pointer is a temporary, so the returned reference relies on another owner keeping
    // the factory alive. The static cast does not check the type.
    Factory& factory() { return *std::static_pointer_cast<Factory>(shared()->factory()); }
};

class GlTaskThreadTest : public GlTest
{
};

// Calls its work when the render task thread lets go of it.
class WorkOnRelease : public core::video::render::IResource
{
public:
    explicit WorkOnRelease(std::function<void()> work) : m_work(std::move(work)) {}
    // Runs on whichever thread drops the last reference, so a test has to give up its own pointer
    // for the work to happen on the task thread. Destructors are noexcept: an exception leaving
    // the work would end the program.
    ~WorkOnRelease() override { m_work(); }

private:
    std::function<void()> const m_work;
};

// A one-shot latch: done is never reset, so a set() that comes before wait() is not lost.
struct Signal
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    void set()
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        // Notified with the mutex still held, so the waiter cannot return and destroy this stack
        // object while notify_all is using it.
        changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wake-ups and a signal that was already set. After 20
        // seconds without one the result is false, so a stuck thread fails the test instead of
        // hanging it.
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return done; });
    }
};

TEST_F(RenderEngineTest, MakesContextsThatShareObjectsWithTheSharedOne)
{
    RenderEngine engine(shared());
    EXPECT_EQ(engine.type(), core::video::render::Type::OpenGL);
    EXPECT_EQ(engine.mainAdapterId(), 0);
    EXPECT_EQ(engine.sharedContext(), shared());

    // A texture filled on the shared context, read on each new context's own thread, and one filled there read
    // back here.
    QImage const picture = randomImage(33, 17, QImage::Format_ARGB32_Premultiplied, 3);
    Texture texture(GL_RGBA, 0, false);
    ASSERT_TRUE(core::gl::PBOImageUploader(functions(), 0).upload(picture, &texture));
    // Hands the upload to GL now; commands still sitting in this context's buffer might not have
    // run when another context reads the texture.
    functions()->glFlush();

    // 0 is the main adapter id checked above and 5 is a different one; both have to give a sharing
    // context. The id also varies the picture's seed, 40 and then 45.
    for (int adapter : {0, 5}) {
        SCOPED_TRACE(adapter);
        // Noted before createContext, to show further down that creating a context leaves the
        // caller's current one alone.
        QOpenGLContext* const currentBefore = QOpenGLContext::currentContext();
        std::shared_ptr<core::video::render::IContext> const made = engine.createContext(adapter);
        ASSERT_NE(made, nullptr);
        auto* const context = dynamic_cast<OffscreenContext*>(made.get());
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(context->isHealthy());
        EXPECT_TRUE(context->name().isEmpty());
        EXPECT_TRUE(QOpenGLContext::areSharing(context->context(), shared()->context()));
        EXPECT_EQ(QOpenGLContext::currentContext(), currentBefore) << "not made current";
        EXPECT_EQ(core::gl::currentContext(QThread::currentThread()), shared()) << "not registered";
        EXPECT_NE(dynamic_cast<Factory*>(context->factory().get()), nullptr);

        QImage seen;
        QImage const theirs = randomImage(9, 5, QImage::Format_ARGB32_Premultiplied, 40 + adapter);
        // Declared outside the lambda so that the texture outlives the thread that fills it and
        // can be read from this one.
        std::unique_ptr<Texture> filledThere;
        runOnThreadWith(context, [&] {
            seen = readBack(texture);
            filledThere = std::make_unique<Texture>(GL_RGBA, 0, false);
            // The uploader is a temporary and is gone at the end of this statement, while the
            // thread's context is still current.
            core::gl::PBOImageUploader(context->functions(), 1).upload(theirs, filledThere.get());
            // Finished before the other context reads it.
            filledThere->getFence()->waitSync(engineWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
        });
        EXPECT_TRUE(sameBytes(seen, picture)) << "the shared texture seen from the new context";
        // Also catches a failed makeCurrent on the other thread, where the work never ran and the
        // pointer stayed null.
        ASSERT_NE(filledThere, nullptr);
        ASSERT_TRUE(shared()->makeCurrent());
        EXPECT_TRUE(sameBytes(readBack(*filledThere), theirs)) << "the new context's texture seen from here";
        // Deleted while the shared context is current. Any context of the share group can delete
        // the texture, so it need not be the one that made it.
        filledThere.reset();
    }
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(RenderEngineTest, NeedsAnOpenGLContextToShareWith)
{
    EXPECT_THROW(RenderEngine{nullptr}, std::invalid_argument);
    // A context that exists but reports the Software type is refused with the same exception as a
    // null one, already in the constructor.
    task_test::Backend backend;
    task_test::TestContext software(backend, core::video::render::Type::Software, 0, true);
    EXPECT_THROW(RenderEngine{&software}, std::invalid_argument);
}

TEST_F(FactoryTest, SamplesWithoutDataGetTheirObjectFromTheFirstBind)
{
    std::unique_ptr<core::media::IVideoSample> const sample(factory().createSample(640, 480, nullptr));
    auto* const textureSample = dynamic_cast<core::media::TextureSample*>(sample.get());
    ASSERT_NE(textureSample, nullptr);
    EXPECT_TRUE(textureSample->ownsTexture());
    auto* const texture = dynamic_cast<Texture*>(textureSample->texture());
    ASSERT_NE(texture, nullptr);
    // 0 is GL's name for no texture: the sample knows its size but has no GL object yet.
    EXPECT_EQ(texture->textureId(), 0u);
    EXPECT_EQ(texture->size(), QSize(640, 480));
    // The allocated size stays at -1 by -1 until storage exists, while size() already gives the
    // requested 640 by 480.
    EXPECT_EQ(texture->allocatedSize(), QSize(-1, -1));
    EXPECT_EQ(texture->format(), unsigned(GL_RGBA));
    EXPECT_EQ(sample->size(), QSize(640, 480));
}

TEST_F(FactoryTest, SamplesWithDataHoldThoseBytes)
{
    // RGBA bytes: the texture's own order, as the factory's callers hand them over.
    QImage const rgba = randomImage(640, 480, QImage::Format_RGBA8888_Premultiplied, 11);
    // Only width, height and a pointer are passed, so the rows have to be tightly packed. Here a
    // row is 640 * 4 = 2560 bytes, a multiple of four, so QImage adds no padding.
    std::unique_ptr<core::media::IVideoSample> const sample(
        factory().createSample(640, 480, reinterpret_cast<char const*>(rgba.constBits())));
    auto* const texture = dynamic_cast<Texture*>(static_cast<core::media::TextureSample*>(sample.get())->texture());
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->textureId(), 0u);
    EXPECT_EQ(texture->allocatedSize(), QSize(640, 480));
    // readBack gives ARGB32_Premultiplied, so the expected image is converted to it. Both formats
    // are premultiplied, which makes this a pure reordering of channels without rounding.
    EXPECT_TRUE(sameBytes(readBack(*texture), rgba.convertToFormat(QImage::Format_ARGB32_Premultiplied)));

    // The image form takes the image's bytes the same way.
    std::unique_ptr<core::media::IVideoSample> const fromImage(factory().createSample(rgba));
    auto* const imageTexture =
        dynamic_cast<Texture*>(static_cast<core::media::TextureSample*>(fromImage.get())->texture());
    ASSERT_NE(imageTexture, nullptr);
    EXPECT_TRUE(sameBytes(readBack(*imageTexture), rgba.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(FactoryTest, TexturesGetStorageOfTheirSize)
{
    // Null data still gives a GL object and storage at once here, unlike createSample, which
    // leaves both for the first bind.
    std::shared_ptr<Texture> const mask = factory().createTexture(QSize(320, 240), GL_RED, GL_UNSIGNED_BYTE, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(mask->textureId(), 0u);
    EXPECT_EQ(mask->size(), QSize(320, 240));
    EXPECT_EQ(mask->allocatedSize(), mask->size());
    EXPECT_EQ(mask->format(), unsigned(GL_RED));
    EXPECT_EQ(mask->internalFormat(), unsigned(GL_RED));

    QImage const rgba = randomImage(12, 6, QImage::Format_RGBA8888_Premultiplied, 12);
    std::shared_ptr<Texture> const filled = factory().createTexture(QSize(12, 6), GL_RGBA, GL_UNSIGNED_BYTE,
                                                                    reinterpret_cast<char const*>(rgba.constBits()));
    EXPECT_EQ(filled->allocatedSize(), QSize(12, 6));
    EXPECT_TRUE(sameBytes(readBack(*filled), rgba.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(FactoryTest, TransferObjectsAreTheOpenGLOnes)
{
    std::unique_ptr<core::video::render::IImageUploader> const uploader(factory().createUploader());
    auto* const pboUploader = dynamic_cast<core::gl::PBOImageUploader*>(uploader.get());
    ASSERT_NE(pboUploader, nullptr);
    core::gl::PixelBufferObject* const buffer = pboUploader->currentPBO();
    EXPECT_NE(buffer, nullptr) << "one buffer";
    // Shifting moves on to the next buffer; with a single one it comes back to the same pointer,
    // which is how the count is checked.
    pboUploader->shiftPBOs();
    EXPECT_EQ(pboUploader->currentPBO(), buffer) << "and only one";

    std::unique_ptr<core::video::render::IImageDownloader> const downloader(factory().createDownloader());
    auto* const pboDownloader = dynamic_cast<core::gl::PBOImageDownloader*>(downloader.get());
    ASSERT_NE(pboDownloader, nullptr);
    EXPECT_EQ(pboDownloader->bufferCount(), 1u);

    std::unique_ptr<core::video::render::IPixelDownloader> const pixels(factory().createPixelDownloader());
    ASSERT_NE(dynamic_cast<core::gl::PixelDownloader*>(pixels.get()), nullptr);

    // Round trip through all three.
    QImage frame(4, 4, QImage::Format_ARGB32_Premultiplied);
    frame.fill(qRgba(10, 20, 30, 255));
    std::shared_ptr<core::media::IVideoSample> sample(factory().createSample(4, 4, nullptr));
    auto* const texture = static_cast<core::media::TextureSample*>(sample.get())->texture();
    // The sample was made without data, so this upload is also what brings its texture into being.
    ASSERT_TRUE(pboUploader->upload(frame, texture));
    // The frame has one flat colour, so the result does not depend on which corner rows are
    // counted from.
    EXPECT_EQ(static_cast<core::gl::PixelDownloader*>(pixels.get())->getPixel(QPoint(3, 3), texture),
              QColor(10, 20, 30));
    pboDownloader->startDownloading(sample);
    // The download runs asynchronously, so it is waited for before the copy is asked for.
    pboDownloader->waitLatestReady(engineWaitNs);
    QImage copied;
    ASSERT_TRUE(pboDownloader->copyLatestReady(copied));
    EXPECT_TRUE(sameBytes(copied, frame));
}

TEST_F(FactoryTest, PaintersDrawIntoTheTextureTheyAreGiven)
{
    // A picture of four flat opaque quadrants, so that every pixel away from the edges between them has one exact
    // value (the frame program takes texels as straight colour and premultiplies them as it draws).
    QImage picture(64, 32, QImage::Format_ARGB32_Premultiplied);
    QRgb const quadrants[] = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 255), qRgba(0, 0, 255, 255),
                              qRgba(40, 90, 160, 255)};
    // The index is row half times two plus column half: (40, 4) gives 0 * 2 + 1 = 1, green, and
    // (10, 20) gives 1 * 2 + 0 = 2, blue.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, quadrants[(y / 16) * 2 + x / 32]);
    std::shared_ptr<core::media::IVideoSample> source(factory().createSample(64, 32, nullptr));
    ASSERT_TRUE(core::gl::PBOImageUploader(functions(), 0)
                    .upload(picture, static_cast<core::media::TextureSample*>(source.get())->texture()));

    std::unique_ptr<core::media::IVideoSample> const output(factory().createSample(64, 32, nullptr));
    auto* const target = static_cast<core::media::TextureSample*>(output.get())->texture();
    // The painter is handed a raw pointer to the target. It is declared after output, so it is
    // destroyed first and never outlives the texture.
    std::unique_ptr<core::video::IPainter> const painter(factory().createPainter(target));
    auto* const texturePainter = dynamic_cast<core::gl::TexturePainter*>(painter.get());
    ASSERT_NE(texturePainter, nullptr);
    EXPECT_EQ(texturePainter->target(), target);
    QRect out;
    painter->drawSample(QRectF(0, 0, 64, 32), source, &out);
    EXPECT_EQ(out, QRect(0, 0, 64, 32));
    auto* const drawn = static_cast<Texture*>(target);
    EXPECT_EQ(drawn->allocatedSize(), QSize(64, 32)) << "storage made by the first bind";
    QImage const image = readBack(*drawn);
    // One point in each quadrant, at least four pixels from the inner edges. The four colours
    // differ, so a flipped or mirrored picture would fail too.
    for (QPoint const point : {QPoint(8, 8), QPoint(40, 4), QPoint(10, 20), QPoint(50, 28)})
        EXPECT_EQ(image.pixel(point), picture.pixel(point)) << point.x() << ", " << point.y();

    // Not a texture of this back-end: a painter that draws nothing.
    QImage const before = readBack(*drawn);
    // Implements ITexture directly and is no core::gl::Texture. It reports the same 64 by 32 as
    // the real target, so its type, not its size, is what sets it apart.
    struct ForeignTexture : core::media::ITexture
    {
        std::uint32_t width() const override { return 64; }
        std::uint32_t height() const override { return 32; }
        QSize size() const override { return {64, 32}; }
        void setSize(QSize const&) override {}
        void setSize(unsigned int, unsigned int) override {}
        void setClearColor(QColor const&) override {}
        QColor clearColor() const override { return {}; }
        void setNeedClearing(bool) override {}
        bool isNeedClearing() const override { return false; }
    } foreign;
    std::unique_ptr<core::video::IPainter> const none(factory().createPainter(&foreign));
    ASSERT_NE(dynamic_cast<core::gl::TexturePainter*>(none.get()), nullptr);
    // The factory still returns a painter rather than null, so callers can draw with it without a
    // check; the missing target shows only here.
    EXPECT_EQ(static_cast<core::gl::TexturePainter*>(none.get())->target(), nullptr);
    none->drawSample(QRectF(0, 0, 64, 32), source);
    EXPECT_EQ(readBack(*drawn), before);
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(GlTaskThreadTest, ServesOnAContextOfTheEngineSharingWithTheUiOne)
{
    RenderEngine engine(shared());
    task_test::RecordingCallback callback;
    // Declared after the engine and the callback, whose addresses it receives, so it is destroyed
    // before both.
    core::video::render::TaskManager manager(&engine);
    unsigned long const queue = manager.prepareQueue(&callback);

    // A texture made here, filled on the render task thread through that thread's own factory, read back here.
    QImage const frame = randomImage(64, 36, QImage::Format_ARGB32_Premultiplied, 77);
    Texture texture(GL_RGBA, 0, true);
    Signal uploaded;
    // Atomic because the task thread writes these flags and the test thread reads them.
    std::atomic<bool> onOwnContext{false};
    std::atomic<bool> uploadResult{false};
    std::shared_ptr<core::video::render::IResource> work = std::make_shared<WorkOnRelease>([&] {
        OffscreenContext* const own = core::gl::currentContext(QThread::currentThread());
        // The task thread needs a context registered for itself; finding the UI one here would
        // mean that two threads share a single context.
        onOwnContext = own && own != shared() && own->validate() && own->functions() && own->functions()->version() > 3;
        if (own) {
            std::unique_ptr<core::video::render::IImageUploader> const uploader(own->factory()->createUploader());
            auto* const pbo = static_cast<core::gl::PBOImageUploader*>(uploader.get());
            // Each step runs only if the one before succeeded. The wait on the texture's fence
            // comes last, so the pixels are complete before this thread reads them.
            uploadResult = pbo->upload(frame, &texture) && pbo->waitReady(engineWaitNs) &&
                           texture.getFence()->waitSync(engineWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
        }
        // Set even when there was no context, so the test fails at once on the flags rather than
        // after the full timeout.
        uploaded.set();
    });
    // Moved, not copied: a reference kept here would stop the task thread from dropping the last
    // one, and the work would not run there.
    ASSERT_TRUE(manager.releaseResourceAsync(std::move(work), queue)) << "the thread does not serve";
    ASSERT_TRUE(uploaded.wait());
    EXPECT_TRUE(onOwnContext.load()) << "the task ran without its own current OpenGL context";
    EXPECT_TRUE(uploadResult.load());
    EXPECT_TRUE(sameBytes(readBack(texture), frame));

    // A texture sample released there is deleted there, where a context sharing its objects is current.
    std::shared_ptr<core::media::IVideoSample> sample(shared()->factory()->createSample(8, 8, nullptr));
    auto* const sampleTexture =
        static_cast<Texture*>(static_cast<core::media::TextureSample*>(sample.get())->texture());
    // The first bind creates the GL object. Without it the id would stay 0 and there would be
    // nothing to delete.
    sampleTexture->bind();
    sampleTexture->unbind();
    // Read now, because sampleTexture dangles once the sample is gone.
    GLuint const id = sampleTexture->textureId();
    ASSERT_NE(id, 0u);
    std::shared_ptr<core::video::render::IResource> resource =
        std::dynamic_pointer_cast<core::media::TextureSample>(sample);
    // Leaves resource as the only owner on this side; moving it into the manager below then lets
    // the task thread destroy the sample.
    sample.reset();
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        ASSERT_TRUE(manager.releaseResourceAsync(std::move(resource), queue));
        // Queued behind the release, so once the callback reports done the sample has been let go.
        ASSERT_TRUE(manager.completeQueue(queue));
        ASSERT_TRUE(callback.waitForDone());
    });
    EXPECT_EQ(test_support::countText(records, "Error: unable to delete texture (without context)"), 0u);
    QOpenGLContext* const ui = shared()->context();
    // Fetched by name from the UI context. Names are common to the share group, so a deletion on
    // the task thread shows here as GL_FALSE.
    auto* const isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(ui->getProcAddress("glIsTexture"));
    ASSERT_NE(isTexture, nullptr);
    EXPECT_EQ(isTexture(id), GL_FALSE) << "the texture was deleted on the render task thread";

    // Frames queued for conversion are taken off the queue there; the queue goes on serving behind them.
    ASSERT_TRUE(manager.uploadFrame(task_test::frame(3), task_test::target(), queue));
    // The second completeQueue on this queue, which is why the wait below looks for two done
    // events: one alone could be left from the release above.
    ASSERT_TRUE(manager.completeQueue(queue));
    EXPECT_TRUE(callback.waitFor(
        [](std::vector<std::string> const& events) { return std::count(events.begin(), events.end(), "done") >= 2; }));
}

} // namespace engine_test
