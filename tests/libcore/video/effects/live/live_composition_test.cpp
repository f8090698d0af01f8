#include "tests/libcore/video/effects/live/live_scene.h"

#include "libcore/media/image_sample.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/box/box.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/video_thread_gl_context.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/render/cpu_context.h"
#include "platform/metal/device.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLContext>
#include <QRegion>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

VZ_USE_TEST_MAIN(gl_application);

namespace live_composition_test {

using box_test::TestCore;
using core::video::box::Box;
using core::video::effects::AbstractEffect;
using core::video::effects::Explorer;

// Frames composed at least: the lower third reaches full opacity at its 20th.
int const kLeastFrames = 21;
// The effects are drawn by the same code into the frame on both back-ends; only the layer under them differs (the
// OpenGL painter filters the photograph its own way), and the face picture may sit a pixel apart where the tracker
// saw those pixels. No channel further apart than kPixelTolerance on more than kOutlierShare of the frame.
int const kPixelTolerance = 12;
double const kOutlierShare = 0.01;
// Inside the object effects' pictures (away from their one-pixel edge) the back-ends agree to this.
int const kEffectTolerance = 3;
// The mask's colour after OpenGL's filtering of its picture; its smoothed edge is not counted.
int const kMaskTolerance = 8;

bool near(QRgb a, QColor const& b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The bounding box of the pixels of the colour that were not of it before the effects drew.
QRect colourBox(QImage const& image, QImage const& before, QColor const& colour, int tolerance)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), colour, tolerance) && !near(before.pixel(x, y), colour, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The number of pixels and the centre of those that took on the colour.
struct Footprint
{
    int count = 0;
    QPointF centre;
};

Footprint footprint(QImage const& image, QImage const& before, QColor const& colour, int tolerance)
{
    Footprint print;
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), colour, tolerance) && !near(before.pixel(x, y), colour, tolerance)) {
                ++print.count;
                sx += x + 0.5;
                sy += y + 0.5;
            }
    if (print.count)
        print.centre = QPointF(sx / print.count, sy / print.count);
    return print;
}

struct Difference
{
    int largest = 0;
    double outliers = 0;
};

Difference compare(QImage const& a, QImage const& b, QRect const& area, int tolerance)
{
    Difference difference;
    long long far = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            int const d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            difference.largest = std::max(difference.largest, d);
            far += d > tolerance;
        }
    difference.outliers = double(far) / (double(area.width()) * area.height());
    return difference;
}

struct TrackedFace
{
    QPointF eyesMidpoint;
    // The pixels the landmarks span.
    QRect landmarks;
};

// Where the tracker finds the face of a picture: the same tracking the box's face context runs, on the layer's
// picture without the effects; nullopt when it finds none.
std::optional<TrackedFace> trackFace(QImage const& picture)
{
    core::video::effects::VideoBoxEffectContext context;
    QImage frame = picture;
    core::video::effects::FaceDescription face;
    core::video::effects::face_modifications::FaceObject object;
    bool const found = test_support::eventually(
        [&] {
            context.update(&frame);
            object = context.faceEffectContext()->getFaceObjects();
            face = context.faceEffectContext()->getFaceDescription();
            return !face.leftEye.isNull() && !object.points.empty();
        },
        30000);
    if (!found)
        return std::nullopt;
    double left = 1, top = 1, right = 0, bottom = 0;
    for (auto const& point : object.points) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    QRect const landmarks(QPoint(int(left * frame.width()), int(top * frame.height())),
                          QPoint(int(right * frame.width()), int(bottom * frame.height())));
    return TrackedFace{(face.leftEye + face.rightEye) / 2, landmarks};
}

// A frame size, where it puts the object effects, and how the effects get into the stacks: as live effects handed
// over whole, or inserted by the hashes of files the catalogue holds and built by the stack's background factory,
// as the effects panel does.
struct Frame
{
    QSize size;
    QRect object;
    QRect gif;
    QRect lowerThird;
    bool throughCatalogue;
};

void PrintTo(Frame const& frame, std::ostream* out)
{
    *out << frame.size.width() << "x" << frame.size.height() << (frame.throughCatalogue ? " by hash" : "");
}

// One back-end's box: the face fixture in an image layer, then the stack of effects on top.
struct Scene
{
    char const* name = "";
    std::unique_ptr<TestCore> core;
    std::unique_ptr<Box> box;
    core::video::render::IContext* context = nullptr;
    QImage layerOnly;
    QImage composed;
    int frames = 0;
    QSharedPointer<core::video::IObjectItem> effects;
};

class LiveComposition : public ::testing::TestWithParam<Frame>
{
protected:
    static void SetUpTestSuite()
    {
        // The landmark model loads once for the process; waiting for it here keeps it out of the scenes' frames.
        auto* const model = core::video::effects::FaceEffectContext::shapePredictor();
        model->initAsync();
        test_support::eventually([&] { return !model->isInitializing(); }, 50000);
    }

    void SetUp() override
    {
        ASSERT_TRUE(core::video::effects::FaceEffectContext::shapePredictor()->isInited());
        // A box's stack follows the catalogue, as in the application.
        Explorer::initialize();
        ASSERT_TRUE(Explorer::instance()->waitForJobs(30000));

        core::gl::Factory::install();
        m_gl = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
        ASSERT_TRUE(m_gl->create(static_cast<QOpenGLContext*>(nullptr)));
        core::gl::registerContext(m_gl.get(), QThread::currentThread());
        ASSERT_TRUE(m_gl->makeCurrent());
        // The video thread's context, which the face mask draws with on either back-end.
        core::video::opengl::VideoThreadGlContext::initializeInstance(m_gl->context());
        // The Vulkan box on lavapipe under the validation layer, its effects drawn into the frame read back.
        test_support::setUpVulkan();
        m_vulkan = core::video::metal::createRenderEngine(QString());
        ASSERT_TRUE(m_vulkan) << "no Vulkan engine on lavapipe";
        m_vulkanContext = m_vulkan->createContext(0);
        ASSERT_TRUE(m_vulkanContext);
        m_packages = live_scene::makePackages(m_folder);
        m_picture = QString::fromStdString((m_folder.path() / "face.png").string());
        ASSERT_TRUE(live_scene::scenePicture(GetParam().size).save(m_picture));
    }

    void TearDown() override
    {
        if (m_gl)
            m_gl->makeCurrent();
        for (Scene& scene : m_scenes)
            scene.box.reset();
        m_vulkanContext.reset();
        m_vulkan.reset();
        core::video::opengl::VideoThreadGlContext::deinitializeInstance();
        m_gl.reset();
        core::gl::unregisterContext(QThread::currentThread());
        try {
            Explorer::deinitialize();
        } catch (std::runtime_error const&) {
        }
    }

    std::shared_ptr<core::media::ImageSample> render(Scene& scene)
    {
        if (scene.context == m_gl.get()) {
            EXPECT_TRUE(m_gl->makeCurrent());
        }
        return scene.box->render(nullptr, GetParam().size, GetParam().size, scene.context, false);
    }

    // A frame that shows what the scene holds now. The Vulkan box reads back the frame before the one it is given
    // (one frame in flight, as on the video thread), so there the device finishes that one first and the box
    // renders again.
    std::shared_ptr<core::media::ImageSample> renderCurrent(Scene& scene)
    {
        if (scene.context != m_vulkanContext.get())
            return render(scene);
        render(scene);
        if (auto const* const engine = dynamic_cast<core::video::metal::RenderEngine const*>(m_vulkan.get()))
            engine->device()->waitIdle();
        return render(scene);
    }

    // The box with the layer, its picture composed once before the effects come.
    void makeScene(Scene& scene, char const* name, core::video::RenderType type, core::video::render::IContext* context)
    {
        scene.name = name;
        scene.core = std::make_unique<TestCore>(GetParam().size);
        scene.core->m_renderType = type;
        // The sources of a GPU box make their textures with the back-end's context.
        scene.core->m_uiContext = type == core::video::RenderType::Software ? nullptr : context;
        scene.context = context;
        scene.box = std::make_unique<Box>(scene.core.get(), false, false, nullptr, nullptr);
        if (scene.box->layerCount() < 1) {
            ASSERT_TRUE(scene.box->createLayer());
        }
        layer_draw_support::showPictureFile(*scene.box->layers().front()->player(), m_picture);
        auto const sample = renderCurrent(scene);
        ASSERT_TRUE(sample);
        ASSERT_EQ(sample->image().size(), GetParam().size);
        scene.layerOnly = sample->image().convertToFormat(QImage::Format_RGB32);
    }

    // The stack of the box, with a live effect of each package, shown from the start; drawn in this order, the face
    // effects first so that the box's tracker sees the layer's picture alone, as the test's own tracker does.
    void addEffects(Scene& scene)
    {
        QSharedPointer<core::video::IObjectItem> const item(
            scene.box->createObjectItem(core::video::IObjectItem::Type::EffectStack, true));
        ASSERT_TRUE(item);
        scene.box->objectList()->appendObject(item);
        scene.effects = item;
        auto const stack = item.dynamicCast<core::video::EffectsObjectItem>()->effectsStack();
        ASSERT_TRUE(stack);
        QStringList const paths{m_packages.mask, m_packages.face, m_packages.lowerThird, m_packages.object,
                                m_packages.gif};
        if (GetParam().throughCatalogue) {
            for (QString const& path : paths) {
                core::video::effects::EffectHash const hash = catalogued(path);
                ASSERT_FALSE(hash.isZero()) << path.toStdString() << " is not in the catalogue";
                EXPECT_GE(stack->insert(hash, stack->count()), 0) << path.toStdString();
            }
            EXPECT_TRUE(
                test_support::eventuallyRunningEvents([&] { return stack->effects().size() == paths.size(); }, 20000))
                << stack->effects().size() << " of " << paths.size() << " effects built";
        } else {
            QVector<QSharedPointer<AbstractEffect>> effects;
            for (QString const& path : paths) {
                QSharedPointer<AbstractEffect> effect;
                try {
                    effect.reset(core::video::effects::instantiate(path, QByteArray()).release());
                } catch (std::exception const& e) {
                    FAIL() << path.toStdString() << ": " << e.what();
                }
                ASSERT_TRUE(effect) << path.toStdString();
                effect->show();
                effects.push_back(effect);
            }
            stack->replaceEffects(effects);
        }
        ASSERT_EQ(stack->count(), paths.size());
        for (int i = 0; i < paths.size(); ++i)
            EXPECT_TRUE(stack->isEnabled(i)) << i;
    }

    // The catalogue's hash of the package file (the MD5 of its bytes), the file added to the catalogue first when it
    // does not hold it yet; zero when it will not take it.
    static core::video::effects::EffectHash catalogued(QString const& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        auto const hash = core::video::effects::EffectHash::deserialize(
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
        Explorer* const explorer = Explorer::instance();
        if (explorer->effectPath(hash).isEmpty()) {
            explorer->addEffect(path);
            explorer->waitForJobs(30000);
        }
        return explorer->effectPath(hash).isEmpty() ? core::video::effects::EffectHash() : hash;
    }

    // Composes frames on both back-ends in turn until each has made enough of them and shows the face picture
    // (the box's tracker needs a few frames to find the face).
    void composeUntilSettled()
    {
        QElapsedTimer waited;
        waited.start();
        auto const settled = [&](Scene const& scene) {
            return scene.frames >= kLeastFrames && !scene.composed.isNull() &&
                   footprint(scene.composed, scene.layerOnly, live_scene::faceColor, 0).count > 0 &&
                   footprint(scene.composed, scene.layerOnly, live_scene::maskColor, kMaskTolerance).count > 0;
        };
        while (!std::all_of(std::begin(m_scenes), std::end(m_scenes), settled) && waited.elapsed() < 40000) {
            for (Scene& scene : m_scenes) {
                auto const sample = render(scene);
                ASSERT_TRUE(sample) << scene.name;
                ++scene.frames;
                // Looking for the face picture in every frame would cost more than composing it.
                if (scene.frames >= kLeastFrames && scene.frames % 5 == 0)
                    scene.composed = sample->image().convertToFormat(QImage::Format_RGB32);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        for (Scene const& scene : m_scenes)
            EXPECT_TRUE(settled(scene)) << scene.name << ": " << scene.frames << " frames, no face picture or mask";
    }

    test_support::TempFolder m_folder;
    live_scene::Packages m_packages;
    QString m_picture;
    std::unique_ptr<core::gl::OffscreenContext> m_gl;
    core::video::render::CpuContext m_software;
    std::unique_ptr<core::video::render::IEngine> m_vulkan;
    std::shared_ptr<core::video::render::IContext> m_vulkanContext;
    Scene m_scenes[3];
};

TEST_P(LiveComposition, EffectsSitWhereTheFrameSizePutsThemOnBothBackEnds)
{
    Frame const& frame = GetParam();
    QSize const size = frame.size;
    makeScene(m_scenes[0], "software", core::video::RenderType::Software, &m_software);
    makeScene(m_scenes[1], "OpenGL", core::video::RenderType::OpenGL, m_gl.get());
    makeScene(m_scenes[2], "Vulkan", core::video::RenderType::Metal, m_vulkanContext.get());
    ASSERT_FALSE(HasFatalFailure());
    for (Scene& scene : m_scenes) {
        addEffects(scene);
        ASSERT_FALSE(HasFatalFailure());
    }
    composeUntilSettled();
    QString const stem = QStringLiteral("live_%1x%2_").arg(size.width()).arg(size.height());
    for (Scene const& scene : m_scenes) {
        test_support::keepPicture(scene.layerOnly, stem + scene.name + "_layer");
        if (!scene.composed.isNull())
            test_support::keepPicture(scene.composed, stem + scene.name);
    }
    ASSERT_FALSE(HasFatalFailure());

    struct Placed
    {
        char const* name;
        QColor colour;
        QRect rect;
        int tolerance;
    };
    // The GIF's colours went through its palette.
    Placed const placed[] = {
        {"lower third", live_scene::lowerThirdColor, frame.lowerThird, 2},
        {"object", live_scene::objectColor, frame.object, 3},
        {"GIF", live_scene::gifColor(), frame.gif, 6},
    };
    for (Scene const& scene : m_scenes) {
        SCOPED_TRACE(scene.name);
        for (std::size_t i = 0; i < std::size(placed); ++i) {
            Placed const& effect = placed[i];
            SCOPED_TRACE(effect.name);
            EXPECT_EQ(colourBox(scene.composed, scene.layerOnly, effect.colour, effect.tolerance), effect.rect);
            // What the effects drawn after it cover (the placed object lies on the lower third at 1000x500).
            QRegion covered;
            for (std::size_t later = i + 1; later < std::size(placed); ++later)
                covered += placed[later].rect;
            QRect const inner = effect.rect.adjusted(1, 1, -1, -1);
            int away = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    away += !covered.contains(QPoint(x, y)) &&
                            !near(scene.composed.pixel(x, y), effect.colour, effect.tolerance);
            EXPECT_EQ(away, 0) << "pixels of the picture not in its colour";
        }
        // The face picture is centred between the eyes the tracker finds in the layer's picture; the mask lies on
        // the face, within the rectangle of its landmarks.
        auto const tracked = trackFace(scene.layerOnly);
        ASSERT_TRUE(tracked) << "no face in the layer's picture";
        Footprint const face = footprint(scene.composed, scene.layerOnly, live_scene::faceColor, 0);
        ASSERT_GT(face.count, 0);
        EXPECT_NEAR(face.centre.x(), tracked->eyesMidpoint.x(), 3);
        EXPECT_NEAR(face.centre.y(), tracked->eyesMidpoint.y(), 3);
        Footprint const mask = footprint(scene.composed, scene.layerOnly, live_scene::maskColor, kMaskTolerance);
        QRect const maskBox = colourBox(scene.composed, scene.layerOnly, live_scene::maskColor, kMaskTolerance);
        QRect const landmarks = tracked->landmarks;
        EXPECT_GT(mask.count, landmarks.width() * landmarks.height() / 4);
        EXPECT_TRUE(landmarks.adjusted(-2, -2, 2, 2).contains(maskBox))
            << "mask " << maskBox.x() << "," << maskBox.y() << " " << maskBox.width() << "x" << maskBox.height()
            << ", landmarks " << landmarks.x() << "," << landmarks.y() << " " << landmarks.width() << "x"
            << landmarks.height();
    }

    QImage const& software = m_scenes[0].composed;
    for (Scene const* gpu : {&m_scenes[1], &m_scenes[2]}) {
        SCOPED_TRACE(gpu->name);
        Difference const whole = compare(software, gpu->composed, software.rect(), kPixelTolerance);
        EXPECT_LE(whole.outliers, kOutlierShare) << "largest channel difference " << whole.largest;
        for (Placed const& effect : placed) {
            Difference const inside =
                compare(software, gpu->composed, effect.rect.adjusted(1, 1, -1, -1), kEffectTolerance);
            EXPECT_LE(inside.largest, kEffectTolerance) << effect.name;
        }
    }

    // A hidden stack draws nothing: the frame is the layer's picture again.
    for (Scene& scene : m_scenes) {
        SCOPED_TRACE(scene.name);
        scene.effects->setVisible(false);
        auto const sample = renderCurrent(scene);
        ASSERT_TRUE(sample);
        QImage const hidden = sample->image().convertToFormat(QImage::Format_RGB32);
        EXPECT_LE(compare(hidden, scene.layerOnly, hidden.rect(), 0).largest, 1);
    }
}

// The placed object keeps the pixel size its first frame gave it (30 % of that width, square): 300x300 at (100, 100)
// on 1000x500. The GIF is 30 % of the height square, the lower third the lowest quarter, as wide as 16:9 of the
// height allows: (0, 540, 1280, 180) on 1280x720.
INSTANTIATE_TEST_SUITE_P(
    FrameSizes, LiveComposition,
    ::testing::Values(Frame{{1000, 500}, {100, 100, 300, 300}, {700, 225, 150, 150}, {0, 375, 888, 125}, false},
                      Frame{{1280, 720}, {128, 144, 384, 384}, {896, 324, 216, 216}, {0, 540, 1280, 180}, true}),
    [](auto const& info) {
        return std::to_string(info.param.size.width()) + "x" + std::to_string(info.param.size.height()) +
               (info.param.throughCatalogue ? "ByHash" : "");
    });

} // namespace live_composition_test
