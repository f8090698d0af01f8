// The portrait-matting engine per 1280 x 720 frame against a direct run of its network, for both models, in one
// run:
//  - ours: `MPS::matte` as a layer calls it on the software back-end: the frame (a CPU image sample) brought down to
//    the network's input by area averaging, the input blob prepared, the network run on OpenCV's DNN module, its
//    output made a mask; the previous frame's matte fed back as the fourth channel;
//  - the peer: `cv::dnn::Net::forward` of the same network (built from the same weights) on the same prepared blob,
//    nothing else;
//  - per frame: wall time and the whole process's processor time (OpenCV runs the network on a pool of its own
//    threads, whose time counts too); three rounds of each in turn, the better of each; the ratio ours / direct.
//
//     vz_matting_engine_bench [frames per round, default 100]
//
// The weights are random (tests/support/matting_weights.py: python3 with numpy, and openssl), enciphered under the
// build's key; the figures do not depend on their values. Runs offscreen. Goal: at most 1.2x the direct run.

#include "bench/ffmpeg_cpu.h"
#include "bench/temporary_home.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/portrait_matting/engines/mac/mps/matter.h"
#include "libcore/video/portrait_matting/engines/mac/mps/matter_opencv.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/json_decoder.h"
#include "libcore/video/portrait_matting/weights_key.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/support/matting_weights.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using core::video::portrait_matting::IMatte;
using core::video::portrait_matting::JSONDecoder;
using core::video::portrait_matting::mac::Matter;
using core::video::portrait_matting::mac::MPS;

int const kWidth = 1280;
int const kHeight = 720;
int const kRounds = 3;

double wallMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double processCpuMs()
{
    return bench::cpuSeconds(RUSAGE_SELF) * 1e3;
}

struct Cost
{
    double wall = 0;
    double cpu = 0;
};

// Per frame, the better of the rounds so far and this one.
Cost better(Cost const& best, Cost const& round)
{
    if (best.wall == 0)
        return round;
    return {std::min(best.wall, round.wall), std::min(best.cpu, round.cpu)};
}

template <typename Frame> Cost timed(int frames, Frame frame)
{
    double const wall = wallMs();
    double const cpu = processCpuMs();
    for (int i = 0; i < frames; ++i)
        frame();
    return {(wallMs() - wall) / frames, (processCpuMs() - cpu) / frames};
}

QImage noise(QSize size)
{
    std::mt19937 random(7);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(int(random() % 256), int(random() % 256), int(random() % 256), 255);
    }
    return image;
}

int run(int argc, char** argv)
{
    int const frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir weights;
    auto const made =
        test_support::makeMattingWeights(QStringLiteral("random"), weights.path(),
                                         QStringLiteral(VZ_MATTING_WEIGHTS_KEY), QStringLiteral(VZ_MATTING_WEIGHTS_IV));
    if (!made.error.isEmpty())
        throw std::runtime_error(made.error.toStdString());
    QDir().mkpath(MPS::weightsFolder());
    for (MPS::Model model : {MPS::Model::Large, MPS::Model::Small}) {
        QString const target = MPS::weightsFolder() + QLatin1Char('/') + MPS::weightsName(model);
        if (!QFile::copy(model == MPS::Model::Large ? made.large : made.small, target))
            throw std::runtime_error("the weights could not be put into the data folder");
    }

    core::video::render::CpuContext context;
    auto const sample = std::make_shared<core::media::ImageSample>(noise(QSize(kWidth, kHeight)));
    QRect const roi(0, 0, kWidth, kHeight);
    std::printf("matting, %d x %d frames, %d per round, best of %d rounds\n", kWidth, kHeight, frames, kRounds);
    std::printf("%-8s %-7s %10s %10s\n", "model", "run", "wall ms", "cpu ms");
    bool met = true;
    for (MPS::Model model : {MPS::Model::Large, MPS::Model::Small}) {
        MPS engine(&context, model);
        if (!engine.isValid())
            throw std::runtime_error(engine.failureText().toStdString());
        // The same network again, for the direct run on the blob it prepares of the same frame.
        JSONDecoder decoder;
        if (!decoder.parse(model == MPS::Model::Large ? made.large : made.small))
            throw std::runtime_error("the weights do not decipher");
        QSize const input = model == MPS::Model::Large ? QSize(256, 144) : QSize(112, 112);
        Matter direct(decoder, input);
        auto& network = direct.impl();
        QImage mask;
        std::shared_ptr<IMatte> previous = engine.matte(sample, roi, nullptr, &context);
        QImage const picture = sample->image().scaled(input, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!previous || !direct.run(picture, previous->mask(), mask))
            throw std::runtime_error("no matte");
        int const sizes[] = {1, 4, input.height(), input.width()};
        cv::Mat blob(4, sizes, CV_32F);
        Matter::Impl::prepare(picture, previous->mask(), blob);
        std::string const output = network.stageLayers.back();

        Cost ours, peer;
        for (int round = 0; round < kRounds; ++round) {
            ours = better(ours, timed(frames, [&] {
                              auto next = engine.matte(sample, roi, previous, &context);
                              if (!next)
                                  throw std::runtime_error("a frame got no matte");
                              previous = std::move(next);
                          }));
            peer = better(peer, timed(frames, [&] {
                              network.net.setInput(blob, "input");
                              cv::Mat const out = network.net.forward(output);
                              if (out.empty())
                                  throw std::runtime_error("the direct run gave nothing");
                          }));
        }
        char const* const name = model == MPS::Model::Large ? "256x144" : "112x112";
        std::printf("%-8s %-7s %10.3f %10.3f\n", name, "engine", ours.wall, ours.cpu);
        std::printf("%-8s %-7s %10.3f %10.3f\n", name, "direct", peer.wall, peer.cpu);
        double const wallRatio = ours.wall / peer.wall;
        double const cpuRatio = ours.cpu / std::max(peer.cpu, 1e-6);
        std::printf("%-8s ratio   %9.2fx %9.2fx   (goal: at most 1.2x)\n", name, wallRatio, cpuRatio);
        met = met && wallRatio <= 1.2 && cpuRatio <= 1.2;
    }
    std::printf("goal %s\n", met ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_matting_engine_bench", run);
}
