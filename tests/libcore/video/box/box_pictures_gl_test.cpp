#include "libcore/video/box/box.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/palette.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QOpenGLContext>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

VZ_USE_TEST_MAIN(gl_application);

namespace {

using box_test::TestCore;
using core::video::box::Box;

QSize const kPictureFrame(1280, 720);
// Where the two back-ends may differ: the layer painters round and filter colours their own way, and the edges
// of rounded corners are smoothed differently. No channel of a pixel further apart than kPixelTolerance, except
// on at most kOutlierShare of the pixels.
int const kPixelTolerance = 12;
double const kOutlierShare = 0.01;

bool makeImage(QString const& path, QString const& recipe)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"),
                  QStringList{QStringLiteral("-size"), QStringLiteral("320x180"), recipe, path});
    return convert.waitForFinished(30000) && convert.exitCode() == 0;
}

// Makes an image file the layer's source and waits until it is loaded.
void showImage(core::video::layer::ILayer& layer, QString const& file)
{
    auto now = std::make_shared<std::int64_t>(0);
    core::video::player::Player& player = *layer.player();
    player.transition().setDuration(std::chrono::milliseconds(0));
    player.setClock([now] { return *now; });
    player.factoryQueue().setClock([now] { return *now; });
    player.playlist()->clear();
    player.playlist()->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(file));
    player.activateItem(player.playlist()->orderedIdentifiers().back());
    auto const shown = [&] {
        auto const source = player.currentSource();
        return source && source->type() == core::video::source::info::Type::Image &&
               source->state() == core::video::source::Source::Ready;
    };
    // Loading runs on the global thread pool; a loaded machine may take some seconds.
    for (int tick = 0; tick < 1000 && !shown(); ++tick) {
        *now += 600;
        player.onSwitchTimerTick();
        player.factoryQueue().onTimerTick();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shown()) << "the image " << file.toStdString() << " did not load";
}

struct Outcome
{
    int largest = 0;
    double outliers = 0;
};

Outcome compare(QImage const& a, QImage const& b)
{
    Outcome outcome;
    long long far = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            int const d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            outcome.largest = std::max(outcome.largest, d);
            far += d > kPixelTolerance;
        }
    outcome.outliers = double(far) / (double(a.width()) * a.height());
    return outcome;
}

class BoxPictures : public ::testing::TestWithParam<core::video::pip::Type>
{
protected:
    void SetUp() override
    {
        core::gl::Factory::install();
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        ASSERT_TRUE(m_context->makeCurrent());
        m_gpuCore.m_renderType = core::video::RenderType::OpenGL;
        m_gpuCore.m_uiContext = m_context.get();
        m_first = QString::fromStdString(m_folder.str()) + "/first.png";
        m_second = QString::fromStdString(m_folder.str()) + "/second.png";
        ASSERT_TRUE(makeImage(m_first, QStringLiteral("gradient:orange-navy")));
        ASSERT_TRUE(makeImage(m_second, QStringLiteral("plasma:fractal")) ||
                    makeImage(m_second, QStringLiteral("gradient:teal-white")));
    }

    void TearDown() override
    {
        if (m_context)
            m_context->makeCurrent();
        m_boxes.clear();
        m_context.reset();
        core::gl::unregisterContext(QThread::currentThread());
    }

    // Two image layers with a palette, half opacity and rounded corners, and a blur area, in the given mode.
    Box& makeBox(TestCore& core, core::video::pip::Type mode)
    {
        bool const global = mode == core::video::pip::Global;
        m_boxes.push_back(std::make_unique<Box>(&core, false, global, nullptr, nullptr));
        Box& box = *m_boxes.back();
        box.setClearColor(QColor(30, 30, 30));
        if (!global)
            EXPECT_TRUE(box.setPipMode(mode));
        while (box.layerCount() < 2 && box.createLayer()) {
        }
        auto const layers = box.layers();
        EXPECT_GE(layers.size(), 2);
        core::video::Palette palette;
        // Kept inside the range of a channel: the OpenGL filter does not clamp a palette that overflows it
        // (brightness 20 with contrast 30 over orange comes out 17 levels brighter than in software).
        palette.brightness = 10;
        palette.contrast = -20;
        palette.saturation = -40;
        for (int i = 0; i < layers.size(); ++i) {
            showImage(*layers[i], i % 2 ? m_second : m_first);
            layers[i]->setPalette(palette);
            layers[i]->setOpacity(50);
            layers[i]->setCornerRadius(0.3f);
        }
        box.blurInterface()->setVertices({{{0.2, 0.2}, {0.6, 0.7}}});
        box.blurInterface()->setVisible(true);
        return box;
    }

    test_support::TempFolder m_folder;
    QString m_first;
    QString m_second;
    TestCore m_cpuCore{kPictureFrame};
    TestCore m_gpuCore{kPictureFrame};
    std::unique_ptr<core::gl::OffscreenContext> m_context;
    std::vector<std::unique_ptr<Box>> m_boxes;
};

TEST_P(BoxPictures, BothBackEndsComposeTheSamePicture)
{
    Box& onCpu = makeBox(m_cpuCore, GetParam());
    Box& onGpu = makeBox(m_gpuCore, GetParam());
    ASSERT_GE(onGpu.layerCount(), 2);

    core::video::render::CpuContext software;
    auto const cpu = onCpu.render(nullptr, kPictureFrame, kPictureFrame, &software, false);
    ASSERT_TRUE(m_context->makeCurrent());
    auto const gpu = onGpu.render(nullptr, kPictureFrame, kPictureFrame, m_context.get(), false);
    ASSERT_TRUE(cpu);
    ASSERT_TRUE(gpu);
    ASSERT_EQ(cpu->image().size(), kPictureFrame);
    ASSERT_EQ(gpu->image().size(), kPictureFrame);

    QImage cleared(kPictureFrame, QImage::Format_ARGB32_Premultiplied);
    cleared.fill(QColor(30, 30, 30));
    EXPECT_GT(compare(cpu->image(), cleared).outliers, 0.2) << "the layers hardly show";
    Outcome const outcome = compare(cpu->image(), gpu->image());
    EXPECT_LE(outcome.outliers, kOutlierShare) << "largest channel difference " << outcome.largest;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, BoxPictures,
                         ::testing::Values(core::video::pip::FreePip, core::video::pip::VerticallySplitted,
                                           core::video::pip::HorizontallySplitted, core::video::pip::CrossSplitted,
                                           core::video::pip::Global));

} // namespace
