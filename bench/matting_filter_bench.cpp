// The portrait-matting filter's background blur on a 1280x720 frame, in one run:
//  - ours on the processor: `CpuFilter::blurBG` on an image sample with a 128x72 matte (an ellipse) over the whole
//    frame, mask adjustment -4 (the layer's default), at the layer's default blur power 37 and at 10;
//  - the peer: what any blurred background costs at the least, `cv::GaussianBlur` of the same frame with the same
//    sigma and clamped edges, plus `cv::resize` INTER_AREA of the frame to the network's 256x144 input;
//  - the Vulkan filter's `blurBG` of the same frame as a texture, waited for frame by frame, where there is a Vulkan
//    device (lavapipe here, whose rasterising threads count in the process's time).
// Each figure is the process's processor time per frame and the wall time per frame, the better of three rounds,
// ours and the peer's in turn.
//
//     vz_matting_filter_bench [frames per round, default 20]
//
// Goal: ours at most 1.3x the peer's processor time.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/portrait_matting/cpu_filter.h"
#include "libcore/video/portrait_matting/mac/metal_filter.h"
#include "libcore/video/portrait_matting/matte.h"
#include "platform/metal/device.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace core::video::portrait_matting;

QSize const kFrame(1280, 720);

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Cost
{
    double processMs = 1e30;
    double wallMs = 1e30;
};

// The better of each figure over the rounds, per frame.
void measure(Cost& best, int frames, std::function<void()> const& work)
{
    double const cpu0 = processSeconds();
    double const wall0 = wallSeconds();
    for (int i = 0; i < frames; ++i)
        work();
    best.processMs = std::min(best.processMs, (processSeconds() - cpu0) * 1e3 / frames);
    best.wallMs = std::min(best.wallMs, (wallSeconds() - wall0) * 1e3 / frames);
}

QImage framePicture()
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < frame.height(); ++y) {
        auto* const line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            line[x] = qRgb((x * 255) / (frame.width() - 1), ((x / 16 + y / 16) % 2) ? 220 : 30, (y * 3) % 256);
    }
    return frame;
}

QImage maskPicture()
{
    QImage picture(128, 72, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(32, 10, 64, 62));
    painter.end();
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int const frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    int const rounds = 3;
    int const adjustment = -4;

    QImage const picture = framePicture();
    auto const frame = std::make_shared<core::media::ImageSample>(picture);
    auto const matte = std::make_shared<CpuMatte>(maskPicture());
    cv::Mat const source(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                         std::size_t(picture.bytesPerLine()));

    std::unique_ptr<core::video::render::IEngine> engine = core::video::metal::createRenderEngine(QString());
    std::shared_ptr<core::video::render::IContext> context = engine ? engine->createContext(0) : nullptr;
    auto* const metalEngine = dynamic_cast<core::video::metal::RenderEngine*>(engine.get());
    std::unique_ptr<mac::MetalFilter> vulkan = metalEngine ? std::make_unique<mac::MetalFilter>(metalEngine) : nullptr;
    std::shared_ptr<core::media::IVideoSample> texture;
    if (vulkan && vulkan->isValid() && context) {
        texture.reset(context->factory()->createSample(unsigned(picture.width()), unsigned(picture.height()),
                                                       reinterpret_cast<char const*>(picture.constBits())));
    }

    std::printf("matting filter blur, %dx%d frame, 128x72 mask, adjustment %d, %d frames x %d rounds\n", kFrame.width(),
                kFrame.height(), adjustment, frames, rounds);
    bool met = true;
    for (unsigned int sigma : {37u, 10u}) {
        CpuFilter filter;
        Cost ours;
        Cost peer;
        Cost onVulkan;
        cv::Mat blurred;
        cv::Mat small;
        for (int round = 0; round < rounds; ++round) {
            measure(ours, frames, [&] {
                if (!filter.blurBG(frame, matte, frame->rect(), sigma, adjustment, nullptr))
                    std::abort();
            });
            measure(peer, frames, [&] {
                cv::GaussianBlur(source, blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
                cv::resize(source, small, cv::Size(256, 144), 0, 0, cv::INTER_AREA);
            });
            if (texture) {
                measure(onVulkan, frames, [&] {
                    if (!vulkan->blurBG(texture, matte, texture->rect(), sigma, adjustment, context.get()))
                        std::abort();
                    metalEngine->device()->waitIdle();
                });
            }
        }
        double const ratio = ours.processMs / peer.processMs;
        met = met && ratio <= 1.3;
        std::printf("sigma %3u  cpu blurBG      %8.2f ms process %8.2f ms wall\n", sigma, ours.processMs, ours.wallMs);
        std::printf("sigma %3u  blur + resize   %8.2f ms process %8.2f ms wall   ratio %.2f (goal <= 1.3)\n", sigma,
                    peer.processMs, peer.wallMs, ratio);
        if (texture) {
            std::printf("sigma %3u  vulkan blurBG   %8.2f ms process %8.2f ms wall (%s)\n", sigma, onVulkan.processMs,
                        onVulkan.wallMs, metalEngine->device()->description().name.toUtf8().constData());
        } else {
            std::printf("sigma %3u  vulkan blurBG   no Vulkan device\n", sigma);
        }
    }
    std::printf("%s\n", met ? "goal met" : "goal missed");
    return 0;
}
