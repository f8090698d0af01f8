// The calls facade's offscreen painter on lavapipe with the validation layer, over a back-end of the test's own:
// its set-up failures, the noise of several items in one picture, and draws still in flight when the painter goes.

#include "core/facade/call_painter.h"
#include "core/facade/call_painter_p.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "platform/metal/device.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"
#include "tests/ui/im/renderer/renderer_cases.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace call_painter_test {

using core::facade::CallPainter;
using core::facade::CallPainterAccess;
using core::facade::CallPictureItem;
namespace metal = core::video::metal;
namespace cases = call_renderer_cases;

class CallPainterOnLavapipe : public ::testing::Test
{
protected:
    CallPainterOnLavapipe()
        : engine(test_support::vulkanDevice()), ownContext(engine.createContext(0)),
          context(static_cast<metal::RenderContext*>(ownContext.get()))
    {}

    ~CallPainterOnLavapipe() override
    {
        // Every draw the test committed has completed, and its handler has run, before the back-end goes.
        engine.device()->waitIdle();
        QCoreApplication::sendPostedEvents();
    }

    // A Vulkan texture frame of the picture, made by the back-end's factory as the engine makes a call's frames.
    std::shared_ptr<core::media::IVideoSample> textureFrame(QImage const& picture) const
    {
        QImage const bytes = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return std::shared_ptr<core::media::IVideoSample>(context->factory()->createSample(
            unsigned(bytes.width()), unsigned(bytes.height()), reinterpret_cast<char const*>(bytes.constBits())));
    }

    // The next picture the painter reads back after a draw; null after 10 s.
    static QImage drawn(CallPainter& painter, QSize size, QList<CallPictureItem> const& items, QColor clear)
    {
        QSignalSpy ready(&painter, &CallPainter::pictureReady);
        if (!painter.draw(size, items, clear))
            return {};
        if (!ready.wait(10000))
            return {};
        return painter.picture();
    }

    metal::RenderEngine engine;
    std::shared_ptr<core::video::render::IContext> ownContext;
    metal::RenderContext* context;
};

// A folder holding some of the built shader modules and a manifest of just those.
QString libraryFolder(test_support::TempFolder const& folder, QStringList const& functions)
{
    QString const modules = qEnvironmentVariable("VZ_VULKAN_MODULES");
    QString const path = QString::fromStdString(folder.str());
    QByteArray manifest;
    for (QString const& function : functions) {
        QFile module(modules + QLatin1Char('/') + function + QStringLiteral(".spv"));
        if (!module.open(QIODevice::ReadOnly))
            return {};
        QByteArray const bytes = module.readAll();
        QFile copy(path + QLatin1Char('/') + function + QStringLiteral(".spv"));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return {};
        manifest +=
            function.toLatin1() + ' ' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
    }
    QFile list(path + QStringLiteral("/manifest.txt"));
    if (!list.open(QIODevice::WriteOnly) || list.write(manifest) != manifest.size())
        return {};
    return path;
}

TEST_F(CallPainterOnLavapipe, ASetUpThatFailsIsLoggedOnceUnderTheNameAndDrawsNothing)
{
    QString const vertex = QStringLiteral("passVerticesShader");
    QString const sampling = QStringLiteral("samplingShader");
    QString const noise = QStringLiteral("fragmentShaderNoise");
    struct Case
    {
        std::string name;
        // The library's functions; none at all for a missing library.
        std::optional<QStringList> functions;
        std::string text;
    };
    std::vector<Case> const table = {
        {"no library", std::nullopt, "call window 1: No Metal shaders library"},
        {"no sampling function", QStringList{vertex, noise},
         "call window 1: Failed to create render pipeline state for samples, error description ="},
        {"no noise function", QStringList{vertex, sampling},
         "call window 1: Failed to create render pipeline state for noise, error description ="},
    };
    for (Case const& c : table) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder folder;
        std::unique_ptr<metal::Library> library;
        if (c.functions) {
            QString const path = libraryFolder(folder, *c.functions);
            ASSERT_FALSE(path.isEmpty()) << "the built modules are in VZ_VULKAN_MODULES";
            library = std::make_unique<metal::Library>(engine.device(), path);
        }
        std::unique_ptr<CallPainter> painter;
        auto const records = test_support::recordsLoggedBy([&] {
            painter = CallPainterAccess::createWithLibrary(context, library.get(), QStringLiteral("call window 1"));
            ASSERT_NE(painter, nullptr);
            EXPECT_FALSE(painter->isReady());
            // Asked to draw again and again, it draws nothing and logs nothing more.
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(painter->draw(QSize(16, 9), {cases::noiseItem(QRectF())}, Qt::black));
        });
        int matching = 0;
        for (test_support::LogRecord const& record : records) {
            if (record.text.rfind(c.text, 0) == 0) {
                ++matching;
                EXPECT_EQ(record.level, "ERROR");
            }
        }
        EXPECT_EQ(matching, 1);
        EXPECT_TRUE(painter->picture().isNull());
    }
}

TEST_F(CallPainterOnLavapipe, EveryNoiseItemOfAPictureHasAGrainOfItsOwnAndTheBandAtOneHeight)
{
    std::unique_ptr<CallPainter> painter = CallPainterAccess::create(context, QStringLiteral("noise"));
    ASSERT_TRUE(painter->isReady());
    QImage const picture =
        drawn(*painter, QSize(160, 90),
              {cases::noiseItem(QRectF(0, 0, 80, 90)), cases::noiseItem(QRectF(80, 0, 80, 90))}, Qt::white);
    ASSERT_FALSE(picture.isNull());
    test_support::keepPicture(picture, QStringLiteral("call_painter_two_noise_items"));
    // The same place in either item: the same grain only if both had the same random value.
    int same = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 80; ++x)
            same += picture.pixel(x, y) == picture.pixel(80 + x, y);
    EXPECT_LT(same, 80 * 90 / 2) << "the two items show one grain";
    EXPECT_EQ(cases::bandRows(picture, QRect(0, 0, 80, 90)), cases::bandRows(picture, QRect(80, 0, 80, 90)));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_LE(qGreen(picture.pixel(x, y)), 50) << "no white clear colour shows at " << x << ", " << y;
}

TEST_F(CallPainterOnLavapipe, APictureIsReadBackAtTheScaleAsked)
{
    std::unique_ptr<CallPainter> painter = CallPainterAccess::create(context, QStringLiteral("scale"));
    ASSERT_TRUE(painter->isReady());
    QSignalSpy ready(painter.get(), &CallPainter::pictureReady);
    ASSERT_TRUE(painter->draw(
        QSize(80, 45), {cases::sampleItem(textureFrame(cases::orientedPicture(QSize(40, 20))), QRectF(0, 25, 40, 20))},
        cases::kDarkClear, 2.0));
    ASSERT_TRUE(ready.wait(10000));
    QImage const picture = painter->picture();
    ASSERT_EQ(picture.size(), QSize(160, 90));
    EXPECT_TRUE(cases::colourNear(picture, {{4, 54}, cases::kMarker}));
    EXPECT_TRUE(cases::colourNear(picture, {{40, 86}, cases::kBottom}));
    EXPECT_TRUE(cases::colourNear(picture, {{120, 20}, cases::kDarkClear}));
}

// The painter destroyed with draws in flight: their handlers still run on the completion thread, touch only what
// the draws hold, and bring no picture back to anyone; meanwhile another thread reads the pictures that come back.
TEST_F(CallPainterOnLavapipe, DrawsInFlightWhenThePainterGoesCallNothingBack)
{
    auto const frame = textureFrame(cases::orientedPicture(QSize(64, 36)));
    QList<CallPictureItem> const items{cases::sampleItem(frame, QRectF()), cases::noiseItem(QRectF(10, 10, 30, 20))};
    int arrivals = 0;
    QObject listener;
    for (int round = 0; round < 20; ++round) {
        std::unique_ptr<CallPainter> painter = CallPainterAccess::create(context, QStringLiteral("teardown"));
        ASSERT_TRUE(painter->isReady());
        QObject::connect(painter.get(), &CallPainter::pictureReady, &listener, [&] { ++arrivals; });
        std::atomic<bool> reading{true};
        std::thread reader([&] {
            while (reading.load())
                (void)painter->picture().size();
        });
        int committed = 0;
        for (int i = 0; i < 3; ++i)
            committed += painter->draw(QSize(64 + round, 36), items, Qt::black) ? 1 : 0;
        EXPECT_GE(committed, 1);
        // Every other round the pictures come back while the other thread reads; in the rest the painter goes with
        // its draws in flight.
        if (round % 2 == 0)
            engine.device()->waitIdle();
        reading = false;
        reader.join();
        painter.reset();
    }
    engine.device()->waitIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals, 0);
}

} // namespace call_painter_test
