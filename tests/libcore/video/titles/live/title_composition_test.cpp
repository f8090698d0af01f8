// A box with a title on air, composed as the video thread composes it, on the software back-end and on OpenGL
// (Mesa under the test's own X server): the title's design lands where its rectangle puts it, the two back-ends
// agree, and the preview shows the selection frame around the title on air.

#include "libcore/media/image_sample.h"
#include "libcore/video/box/box.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/mouse/i_mouse.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/titles/title_files_manager.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace title_composition_test {

using core::video::box::Box;
namespace lower_third = core::video::lower_third;

QSize const kFrame(1280, 720);
QColor const kLayerColor(40, 40, 40);

// The built-in "Classic" design: 800 x 200, its title band the top 124 rows in the title's background colour at
// 0.9 opacity, the subtitle band below it, a yellow stripe down its first 12 columns. Its rectangle
// [0.05, 0.9, 0.45, 0.1] puts it 576 px wide at x 64 with its bottom at y 648; 576 / 4 = 144 px high.
QColor const kTitleBand(29 * 9 / 10 + 4, 95 * 9 / 10 + 4, 191 * 9 / 10 + 4);
QColor const kSubtitleBand(0xF2, 0xF2, 0xF2);
QColor const kStripe(0xF7, 0xB5, 0x00);
QPoint const kInTitleBand(625, 520);
QPoint const kInSubtitleBand(625, 630);
QPoint const kInStripe(67, 560);
QPoint const kBesideTheTitle(800, 520);
QPoint const kAboveTheTitle(300, 490);

// Text edges are smoothed by each back-end's own path to the frame; the designs' flat areas must agree closely.
int const kFlatTolerance = 6;
int const kPixelTolerance = 24;
double const kOutlierShare = 0.004;

bool near(QColor const& pixel, QColor const& wanted, int tolerance = kFlatTolerance)
{
    return std::abs(pixel.red() - wanted.red()) <= tolerance && std::abs(pixel.green() - wanted.green()) <= tolerance &&
           std::abs(pixel.blue() - wanted.blue()) <= tolerance;
}

std::string describe(QColor const& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

// An engine whose boxes take their title designs from a real files manager.
class TitleCore : public box_test::TestCore
{
public:
    explicit TitleCore(std::shared_ptr<lower_third::ITitleFilesManager> files)
        : box_test::TestCore(kFrame), m_files(std::move(files))
    {}
    std::shared_ptr<lower_third::ITitleFilesManager> getTitleFilesManager() const override { return m_files; }

private:
    std::shared_ptr<lower_third::ITitleFilesManager> m_files;
};

class TitleComposition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test_support::installTitlePackages());
        m_files = std::make_shared<lower_third::TitleFilesManager>(nullptr);
        ASSERT_TRUE(m_files->getInfoForNewTitle().isValid()) << "the built-in packages did not load";

        core::gl::Factory::install();
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        ASSERT_TRUE(m_context->makeCurrent());
        m_softwareCore = std::make_unique<TitleCore>(m_files);
        m_glCore = std::make_unique<TitleCore>(m_files);
        m_glCore->m_renderType = core::video::RenderType::OpenGL;
        m_glCore->m_uiContext = m_context.get();
    }

    void TearDown() override
    {
        if (m_context)
            m_context->makeCurrent();
        m_boxes.clear();
        // The models go through the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
        core::gl::unregisterContext(QThread::currentThread());
    }

    // A box over a dark grey layer with the built-in default design on air, drawn at rest (no entrance).
    Box& boxWithTitle(TitleCore& core)
    {
        m_boxes.push_back(std::make_unique<Box>(&core, false, false, nullptr, nullptr));
        Box& box = *m_boxes.back();
        box_test::showColor(*box.layers().first(), kLayerColor);
        box.objectList()->appendObject(QSharedPointer<core::video::IObjectItem>(
            box.createObjectItem(core::video::IObjectItem::Type::Title, true)));
        auto const model = box.lowerThirdModel();
        lower_third::MetaInfo const created = model->createNewLowerThird();
        EXPECT_TRUE(created.isValid());
        EXPECT_EQ(created.name, QStringLiteral("Title 1"));
        lower_third::Title title = created.title;
        title.text = QStringLiteral("Evening news");
        model->changeTitleUserLowerThird(created.id, title);
        lower_third::Title subtitle = created.subtitle;
        subtitle.text = QStringLiteral("Live from the studio");
        model->changeSubtitleUserLowerThird(created.id, subtitle);
        model->changeUserLowerThirdAnimationType(created.id, lower_third::AnimationType::None);
        model->activateUserLowerThird(created.id);
        QCoreApplication::processEvents();
        EXPECT_TRUE(model->getUserLowerThird(created.id).enabled);
        return box;
    }

    // The composed frame once the title shows (the painter draws from the frame after it came on air).
    QImage compose(Box& box, core::video::render::IContext* context)
    {
        QImage frame;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            auto const sample = box.render(nullptr, kFrame, kFrame, context, false);
            if (sample) {
                frame = sample->image().convertToFormat(QImage::Format_RGB32);
                if (near(frame.pixelColor(kInStripe), kStripe))
                    break;
            }
            QCoreApplication::processEvents();
        }
        return frame;
    }

    void expectDesign(QImage const& frame, char const* backEnd)
    {
        SCOPED_TRACE(backEnd);
        ASSERT_EQ(frame.size(), kFrame);
        struct
        {
            QPoint point;
            QColor colour;
            char const* what;
        } const samples[] = {
            {kInTitleBand, kTitleBand, "the title band, its placeholder colour at 0.9 over the layer"},
            {kInSubtitleBand, kSubtitleBand, "the subtitle band"},
            {kInStripe, kStripe, "the stripe at the design's left edge"},
            {kBesideTheTitle, kLayerColor, "the layer beside the title"},
            {kAboveTheTitle, kLayerColor, "the layer above the title"},
        };
        for (auto const& sample : samples) {
            QColor const seen = frame.pixelColor(sample.point);
            EXPECT_TRUE(near(seen, sample.colour, 8))
                << sample.what << ": " << describe(seen) << " instead of " << describe(sample.colour);
        }
        // The title text is white on the band, somewhere in its left part.
        int white = 0;
        for (int y = 520; y < 580; ++y)
            for (int x = 100; x < 400; ++x)
                white += near(frame.pixelColor(x, y), Qt::white, 30);
        EXPECT_GT(white, 300) << "no title text on the band";
    }

    std::shared_ptr<lower_third::TitleFilesManager> m_files;
    std::unique_ptr<core::gl::OffscreenContext> m_context;
    // The engines and the software context outlive the boxes, whose layers' sources hold on to them.
    std::unique_ptr<TitleCore> m_softwareCore;
    std::unique_ptr<TitleCore> m_glCore;
    core::video::render::CpuContext m_software;
    std::vector<std::unique_ptr<Box>> m_boxes;
};

TEST_F(TitleComposition, TheTitleOnAirIsComposedAlikeOnBothBackEnds)
{
    QImage const cpu = compose(boxWithTitle(*m_softwareCore), &m_software);
    test_support::keepPicture(cpu, QStringLiteral("title_on_air_software"));
    expectDesign(cpu, "software");

    QImage const gpu = compose(boxWithTitle(*m_glCore), m_context.get());
    test_support::keepPicture(gpu, QStringLiteral("title_on_air_opengl"));
    expectDesign(gpu, "OpenGL");

    ASSERT_EQ(cpu.size(), gpu.size());
    long long far = 0;
    int largest = 0;
    for (int y = 0; y < cpu.height(); ++y)
        for (int x = 0; x < cpu.width(); ++x) {
            QRgb const p = cpu.pixel(x, y);
            QRgb const q = gpu.pixel(x, y);
            int const d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            largest = std::max(largest, d);
            far += d > kPixelTolerance;
        }
    EXPECT_LE(double(far) / (double(cpu.width()) * cpu.height()), kOutlierShare) << "largest difference " << largest;
}

// The preview of the box shows the blue selection frame around the title once the pointer is over it and the title
// is selected, and none before.
TEST_F(TitleComposition, ThePreviewFramesTheSelectedTitle)
{
    Box& box = boxWithTitle(*m_softwareCore);
    compose(box, &m_software);

    QColor const selection(QStringLiteral("#4094F7"));
    auto const preview = [&] {
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        box.drawForUser(&painter, QRectF(0, 0, 640, 360));
        return image;
    };
    // The title's view rectangle at half the frame's size: x 32 .. 320, y 252 .. 324.
    auto const framed = [&](QImage const& image) {
        int blue = 0;
        for (int x = 40; x < 310; ++x)
            blue += near(image.pixelColor(x, 252), selection, 40) || near(image.pixelColor(x, 253), selection, 40);
        return blue;
    };
    QImage const unselected = preview();
    test_support::keepPicture(unselected, QStringLiteral("preview_unselected"));
    EXPECT_LT(framed(unselected), 10);

    // The pointer over the title, through the box's mouse, then the click's selection.
    box.mouseInterface()->enter();
    box.mouseInterface()->move(QPointF(0.3, 0.8), Qt::NoModifier);
    EXPECT_TRUE(box.lowerThirdModel()->isFocused());
    box.lowerThirdModel()->setSelect(true);
    QImage const selected = preview();
    test_support::keepPicture(selected, QStringLiteral("preview_selected"));
    EXPECT_GT(framed(selected), 200) << "no selection frame along the title's top edge";
}

} // namespace title_composition_test
