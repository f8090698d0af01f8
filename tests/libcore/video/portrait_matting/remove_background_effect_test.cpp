// The background removal of a picture in memory, without a display: whatever back-end the video core names, a
// core without a matting engine provider never hands an engine over, so every picture must come back exactly as
// it went in.

#include "libcore/media/image_sample.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/portrait_matting/remove_background_effect.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

VZ_USE_TEST_MAIN(core_application);

namespace remove_background_effect_test {

using core::video::RenderType;
using core::video::portrait_matting::RemoveBackgroundEffect;

// A core naming a back-end, without the services that back-end would bring (no task manager, no engine
// provider): the effect must cope with what it is not given.
class BackEndCore : public test_support::NeutralCore
{
public:
    explicit BackEndCore(RenderType type) : m_type(type) {}
    RenderType renderType() const override { return m_type; }

private:
    RenderType m_type;
};

// A person-sized blob over a gradient, with every kind of alpha: opaque, half and wholly transparent pixels.
QImage portraitPicture()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int const dx = x - 32;
            int const dy = y - 20;
            bool const person = dx * dx + dy * dy < 180;
            int const alpha = person ? 255 : (x % 3 == 0 ? 0 : 128);
            image.setPixel(x, y, qPremultiply(qRgba(person ? 220 : 4 * x, person ? 180 : 5 * y, 90, alpha)));
        }
    }
    return image;
}

void deliverQueuedCalls()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(RemoveBackgroundEffectSetUp, ANullCoreIsRefused)
{
    EXPECT_THROW(RemoveBackgroundEffect(nullptr, nullptr), std::invalid_argument);
}

TEST(RemoveBackgroundEffectPicture, EveryBackEndLeavesThePictureAsItWas)
{
    struct Case
    {
        char const* name;
        RenderType type;
    };
    // OpenGL here has neither a render context nor a task manager; Metal is not built; Automatic is what no
    // running core reports.
    Case const cases[] = {
        {"software", RenderType::Software},
        {"OpenGL without its services", RenderType::OpenGL},
        {"Metal", RenderType::Metal},
        {"automatic", RenderType::Automatic},
    };
    QImage const original = portraitPicture();
    core::video::render::CpuContext context;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BackEndCore core(c.type);
        RemoveBackgroundEffect effect(&core, c.type == RenderType::Software ? &context : nullptr);
        auto const frame = std::make_shared<core::media::ImageSample>(original.copy());
        QImage& image = frame->image();
        qint64 const key = image.cacheKey();

        // Before the engine request is answered, then after it failed (there is no engine to hand out) and the
        // owned effect switched itself off.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            effect.apply(frame, frame->rect(), image);
            EXPECT_EQ(image.cacheKey(), key) << "the picture is neither replaced nor written to";
            EXPECT_EQ(image, original);
            deliverQueuedCalls();
        }
        // A picture apart from any frame, and no frame at all.
        QImage apart = original.copy();
        qint64 const apartKey = apart.cacheKey();
        effect.apply(frame, QRect(0, 0, 10, 10), apart);
        effect.apply(nullptr, QRect(), apart);
        EXPECT_EQ(apart.cacheKey(), apartKey);
        if (c.type == RenderType::Software)
            test_support::keepPicture(image, QStringLiteral("remove_background_software_unchanged"));
    }
}

TEST(RemoveBackgroundEffectEdges, TheEdgeAdjustmentIsTheOwnedEffectsAndClampedByIt)
{
    BackEndCore core(RenderType::Software);
    RemoveBackgroundEffect effect(&core, nullptr);
    EXPECT_EQ(effect.alphaDilationPower(), -4) << "the matting effect's default";
    struct Case
    {
        int given;
        int kept;
    };
    Case const cases[] = {{7, 7}, {40, 25}, {25, 25}, {-30, -25}, {-25, -25}, {0, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.given);
        effect.setAlphaDilationPower(c.given);
        EXPECT_EQ(effect.alphaDilationPower(), c.kept);
    }
    // The owned effect switching itself off for want of an engine keeps the value.
    deliverQueuedCalls();
    EXPECT_EQ(effect.alphaDilationPower(), 0);
}

} // namespace remove_background_effect_test
