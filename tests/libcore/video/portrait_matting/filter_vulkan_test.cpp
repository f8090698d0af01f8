// The matting filter of the Vulkan back-end on lavapipe with the validation layer, against the main-memory filter's
// pictures: blurred and replaced backgrounds, grown and shrunk masks, regions, mattes on the device and in main
// memory, backgrounds that are not the back-end's textures, the blur kernel kept for an unchanged sigma, and frames
// whose size changes. The pictures of both are kept for a person to look at.

#include "libcore/media/image_sample.h"
#include "libcore/video/portrait_matting/cpu_filter.h"
#include "libcore/video/portrait_matting/mac/metal_filter.h"
#include "libcore/video/portrait_matting/matte.h"
#include "tests/libcore/video/metal/transitions_gpu.h"
#include "tests/libcore/video/portrait_matting/filter_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace matting_filter_test {

using namespace core::video::portrait_matting;

// The two blurs differ in rounding only: OpenCV keeps its passes' sums in fixed point, the kernels keep the
// horizontal pass in 8 bits; the sampling and composition are the same arithmetic in 32-bit floats.
constexpr int kTolerance = 3;

class MattingVulkanFilter : public metal_transitions_gpu::GpuTest
{
protected:
    // A matte as the engine makes them on this back-end: the mask in an R8 image of the device, and in main memory
    // the picture given (the same mask unless a test wants to tell them apart).
    std::shared_ptr<mac::MetalMatte> metalMatte(QImage const& onDevice, QImage const& inMemory) const
    {
        QString why;
        auto const image = platform::metal::Image::create(m_device, onDevice.size(), platform::metal::PixelFormat::R8,
                                                          platform::metal::ImageStorage, &why);
        auto const staging = platform::metal::Buffer::create(
            m_device, std::size_t(onDevice.width()) * std::size_t(onDevice.height()), &why);
        EXPECT_TRUE(image && staging) << why.toStdString();
        if (!image || !staging)
            return nullptr;
        for (int y = 0; y < onDevice.height(); ++y)
            std::memcpy(static_cast<char*>(staging->data()) + std::size_t(y) * std::size_t(onDevice.width()),
                        onDevice.constScanLine(y), std::size_t(onDevice.width()));
        auto const commands = m_context->commandQueue()->createBuffer();
        commands->copyBufferToImage(staging, 0, std::uint32_t(onDevice.width()), image,
                                    QRect(QPoint(0, 0), onDevice.size()));
        commands->commit();
        return std::make_shared<mac::MetalMatte>(image, inMemory);
    }

    std::shared_ptr<IMatte> matteOf(QImage const& mask, bool onDevice) const
    {
        if (onDevice)
            return metalMatte(mask, mask);
        return std::make_shared<CpuMatte>(mask);
    }

    // The output's pixels, checked to be a new sample of the frame's size.
    QImage pixelsOf(std::shared_ptr<core::media::IVideoSample> const& output,
                    std::shared_ptr<core::media::IVideoSample> const& frame) const
    {
        EXPECT_TRUE(output) << "no picture composed";
        if (!output)
            return {};
        EXPECT_NE(output.get(), frame.get());
        EXPECT_EQ(output->size(), frame->size());
        return readBack(output);
    }

    void keep(QImage const& vulkan, QImage const& cpu, QString const& name) const
    {
        test_support::keepPicture(vulkan, QStringLiteral("matting_") + name + QStringLiteral("-vulkan"));
        test_support::keepPicture(cpu, QStringLiteral("matting_") + name + QStringLiteral("-software"));
        test_support::keepPicture(differencePicture(vulkan, cpu),
                                  QStringLiteral("matting_") + name + QStringLiteral("-difference"));
    }
};

TEST_F(MattingVulkanFilter, TheBackEndGetsAValidFilter)
{
    mac::MetalFilter filter(m_engine.get());
    EXPECT_TRUE(filter.isValid());
    std::shared_ptr<IFilter> const made = createFilter(m_context.get());
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<mac::MetalFilter*>(made.get()), nullptr);

    mac::MetalFilter without(nullptr);
    EXPECT_FALSE(without.isValid());
    auto const frame = frameOf(patternFrame(QSize(32, 24)));
    auto const matte = matteOf(ellipseMask(QSize(56, 56)), true);
    EXPECT_FALSE(without.blurBG(frame, matte, frame->rect(), 4, 0, m_context.get()));
    EXPECT_FALSE(without.removeBG(frame, matte, frame->rect(), nullptr, 0, m_context.get()));
    // A frame in main memory, and no context.
    auto const inMemory = std::make_shared<core::media::ImageSample>(patternFrame(QSize(32, 24)));
    EXPECT_FALSE(filter.blurBG(inMemory, matte, inMemory->rect(), 4, 0, m_context.get()));
    EXPECT_FALSE(filter.blurBG(frame, matte, frame->rect(), 4, 0, nullptr));
    EXPECT_FALSE(filter.removeBG(frame, matte, QRect(), nullptr, 0, m_context.get())) << "an empty region";
}

TEST_F(MattingVulkanFilter, TheBlurGivesTheSoftwarePicture)
{
    struct Case
    {
        char const* name;
        QSize frame;
        QSize mask;
        QRect region;
        unsigned int sigma;
        int adjustment;
        bool onDevice;
    };
    Case const cases[] = {
        {"blur", QSize(128, 96), QSize(128, 72), QRect(0, 0, 128, 96), 8, 0, true},
        {"blur_grown", QSize(128, 96), QSize(128, 72), QRect(0, 0, 128, 96), 8, 10, true},
        {"blur_shrunk", QSize(96, 96), QSize(56, 56), QRect(0, 0, 96, 96), 5, -1, false},
        {"blur_region", QSize(160, 240), QSize(56, 56), QRect(QPoint(10, 20), QPoint(109, 219)), 12, -6, true},
        {"blur_none", QSize(64, 48), QSize(128, 72), QRect(0, 0, 64, 48), 0, 3, false},
        {"blur_strongest", QSize(80, 60), QSize(56, 56), QRect(0, 0, 80, 60), 1000, 25, true},
        // Reduced by 8 to sides the factor does not divide, and by 2 at the weakest reduced blur.
        {"blur_reduced", QSize(203, 117), QSize(128, 72), QRect(0, 0, 203, 117), 37, -4, true},
        {"blur_reduced_least", QSize(96, 64), QSize(56, 56), QRect(0, 0, 96, 64), 7, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        mac::MetalFilter filter(m_engine.get());
        QImage const picture = patternFrame(c.frame);
        QImage const mask = ellipseMask(c.mask);
        auto const frame = frameOf(picture);
        QImage const vulkan = pixelsOf(
            filter.blurBG(frame, matteOf(mask, c.onDevice), c.region, c.sigma, c.adjustment, m_context.get()), frame);
        CpuFilter cpu;
        QImage const software = cpu.blurImage(picture, mask, c.region, c.sigma, c.adjustment);
        EXPECT_TRUE(agree(vulkan, software, kTolerance));
        keep(vulkan, software, QString::fromLatin1(c.name));
    }
}

TEST_F(MattingVulkanFilter, TheBackgroundGivesTheSoftwarePicture)
{
    QSize const size(160, 120);
    QImage const picture = patternFrame(size, 1);
    QImage const mask = ellipseMask(QSize(128, 72));
    QImage const background = translucentBackground(QSize(480, 270));
    auto const frame = frameOf(picture);
    struct Case
    {
        char const* name;
        std::shared_ptr<core::media::IVideoSample> background;
        bool shows;
        int adjustment;
    };
    Case const cases[] = {
        {"background", frameOf(background), true, 0},
        {"background_grown", frameOf(background), true, 10},
        {"transparent", nullptr, false, 0},
        // Not a texture of the back-end: transparency.
        {"transparent_image", std::make_shared<core::media::ImageSample>(background), false, -4},
    };
    mac::MetalFilter filter(m_engine.get());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const vulkan = pixelsOf(
            filter.removeBG(frame, matteOf(mask, true), frame->rect(), c.background, c.adjustment, m_context.get()),
            frame);
        CpuFilter cpu;
        QImage const software =
            cpu.removeImage(picture, mask, frame->rect(), c.shows ? &background : nullptr, c.adjustment);
        EXPECT_TRUE(agree(vulkan, software, kTolerance));
        if (!c.shows && !vulkan.isNull())
            EXPECT_EQ(vulkan.pixel(1, 1), 0u) << "transparent around the person";
        keep(vulkan, software, QString::fromLatin1(c.name));
    }
}

// A matte of this back-end is read from its image on the device, not from its copy in main memory.
TEST_F(MattingVulkanFilter, TheMattesImageIsRead)
{
    QImage const picture = patternFrame(QSize(96, 72));
    QImage const mask = ellipseMask(QSize(56, 56));
    auto const frame = frameOf(picture);
    mac::MetalFilter filter(m_engine.get());
    QImage const vulkan = pixelsOf(filter.removeBG(frame, metalMatte(mask, filledMask(mask.size(), 0)), frame->rect(),
                                                   nullptr, 0, m_context.get()),
                                   frame);
    CpuFilter cpu;
    EXPECT_TRUE(agree(vulkan, cpu.removeImage(picture, mask, frame->rect(), nullptr, 0), kTolerance));
}

TEST_F(MattingVulkanFilter, TheBlurKernelIsRemadeForANewSigmaOnly)
{
    mac::MetalFilter filter(m_engine.get());
    auto const frame = frameOf(patternFrame(QSize(32, 24)));
    auto const matte = matteOf(ellipseMask(QSize(56, 56)), false);
    struct Step
    {
        unsigned int sigma;
        int kernels;
    };
    // A stored negative blur power arrives as a huge sigma: it is the strongest blur, the same kernel as 100's.
    Step const steps[] = {{10, 1}, {10, 1}, {11, 2}, {11, 2}, {10, 3}, {unsigned(-37), 4}, {100, 4}, {101, 4}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.sigma);
        EXPECT_TRUE(filter.blurBG(frame, matte, frame->rect(), step.sigma, 0, m_context.get()));
        EXPECT_EQ(filter.blurKernelsMade(), step.kernels);
    }
}

// The work images follow the frame's size: a stale blurred frame would show the colour before.
TEST_F(MattingVulkanFilter, AFrameOfAnotherSize)
{
    mac::MetalFilter filter(m_engine.get());
    auto const matte = matteOf(ellipseMask(QSize(56, 56)), true);
    QRgb const colours[] = {qRgb(10, 200, 30), qRgb(250, 250, 0), qRgb(0, 0, 255)};
    QSize const sizes[] = {QSize(64, 48), QSize(96, 40), QSize(64, 48)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QImage picture(sizes[i], QImage::Format_ARGB32_Premultiplied);
        picture.fill(colours[i]);
        auto const frame = frameOf(picture);
        QImage const blurred = pixelsOf(filter.blurBG(frame, matte, frame->rect(), 6, 2, m_context.get()), frame);
        EXPECT_TRUE(agree(blurred, picture, 1));
        QImage const removed =
            pixelsOf(filter.removeBG(frame, matte, frame->rect(), nullptr, 0, m_context.get()), frame);
        EXPECT_EQ(removed.size(), picture.size());
    }
}

// A mask wider than the device makes images: logged, nothing composed for that call, and the next one goes on.
TEST_F(MattingVulkanFilter, AMaskTheDeviceRefusesIsLogged)
{
    mac::MetalFilter filter(m_engine.get());
    auto const frame = frameOf(patternFrame(QSize(32, 24)));
    auto const oversized = std::make_shared<CpuMatte>(filledMask(QSize(40000, 2), 255));
    std::shared_ptr<core::media::IVideoSample> result;
    std::string const logged = test_support::textLoggedBy(
        [&] { result = filter.blurBG(frame, oversized, frame->rect(), 4, 0, m_context.get()); });
    EXPECT_FALSE(result);
    EXPECT_NE(logged.find("Failure to create an alpha texture"), std::string::npos) << logged;
    EXPECT_TRUE(filter.blurBG(frame, std::make_shared<CpuMatte>(filledMask(QSize(8, 8), 255)), frame->rect(), 4, 0,
                              m_context.get()));
}

} // namespace matting_filter_test
