// Receiving: every FourCC the receiver takes becomes the picture it carries, whatever the sender's line stride;
// a sender that goes is noticed after two seconds' worth of ticks and received again once it is back; clients
// pause their own receiver only; sound comes through the frame synchroniser.

#include "libcore/media/ndi/receive/receiver.h"
#include "libcore/media/ndi/receive/receiver_client.h"
#include "libcore/media/ndi/receive/receivers_hub.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "tests/libcore/media/ndi/ndi_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/page_faults.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <unistd.h>

VZ_USE_TEST_MAIN(ndi_network);

namespace ndi_receiver_test {

using core::media::ndi::Bandwidth;
using core::media::ndi::Receiver;

// Four vertical bars; each case starts at another one, so that the pictures of two cases differ.
QVector<QColor> const kBars{QColor(230, 20, 20), QColor(20, 230, 20), QColor(20, 20, 230), QColor(240, 240, 240)};
constexpr int kWidth = 64;
constexpr int kHeight = 32;

QColor barAt(int x, int first)
{
    return kBars[(x * 4 / kWidth + first) % 4];
}

struct Yuv
{
    std::uint8_t y, u, v;
};

// BT.601, video range.
Yuv yuvOf(QColor const& c)
{
    double const r = c.red(), g = c.green(), b = c.blue();
    return {std::uint8_t(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255)),
            std::uint8_t(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)),
            std::uint8_t(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255))};
}

// The bars in that FourCC, planes as the runtime lays them out.
std::vector<std::uint8_t> paint(std::uint32_t code, int stride, int first)
{
    std::size_t const s = std::size_t(stride);
    std::vector<std::uint8_t> bytes;
    auto const h = std::size_t(kHeight);
    switch (code) {
    case platform::ndi::FourCC_BGRA:
    case platform::ndi::FourCC_BGRX:
    case platform::ndi::FourCC_RGBA:
        bytes.assign(s * h, 0x55);
        for (std::size_t y = 0; y < h; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                QColor const c = barAt(x, first);
                std::uint8_t* p = &bytes[y * s + std::size_t(x) * 4];
                bool const rgb = code == platform::ndi::FourCC_RGBA;
                p[0] = std::uint8_t(rgb ? c.red() : c.blue());
                p[1] = std::uint8_t(c.green());
                p[2] = std::uint8_t(rgb ? c.blue() : c.red());
                p[3] = 255;
            }
        }
        break;
    case platform::ndi::FourCC_UYVY:
    case platform::ndi::FourCC_UYVA:
        bytes.assign(s * h + (code == platform::ndi::FourCC_UYVA ? s / 2 * h : 0), 0x55);
        for (std::size_t y = 0; y < h; ++y) {
            for (int x = 0; x < kWidth; x += 2) {
                Yuv const c = yuvOf(barAt(x, first));
                std::uint8_t* p = &bytes[y * s + std::size_t(x) * 2];
                p[0] = c.u;
                p[1] = c.y;
                p[2] = c.v;
                p[3] = c.y;
            }
            if (code == platform::ndi::FourCC_UYVA)
                std::fill_n(&bytes[s * h + y * (s / 2)], kWidth, 255);
        }
        break;
    case platform::ndi::FourCC_NV12:
    case platform::ndi::FourCC_I420: {
        bool const nv12 = code == platform::ndi::FourCC_NV12;
        std::size_t const chromaRow = nv12 ? s : s / 2;
        bytes.assign(s * h + chromaRow * (h / 2) * (nv12 ? 1 : 2), 0x55);
        for (std::size_t y = 0; y < h; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                Yuv const c = yuvOf(barAt(x, first));
                bytes[y * s + std::size_t(x)] = c.y;
                if (y % 2 == 0 && x % 2 == 0) {
                    std::size_t const row = y / 2;
                    if (nv12) {
                        bytes[s * h + row * s + std::size_t(x)] = c.u;
                        bytes[s * h + row * s + std::size_t(x) + 1] = c.v;
                    } else {
                        bytes[s * h + row * chromaRow + std::size_t(x) / 2] = c.u;
                        bytes[s * h + chromaRow * (h / 2) + row * chromaRow + std::size_t(x) / 2] = c.v;
                    }
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return bytes;
}

// Whether every bar of the picture has its colour, near enough for the conversions of YUV.
bool showsBars(QImage const& image, int first)
{
    if (image.size() != QSize(kWidth, kHeight))
        return false;
    for (int bar = 0; bar < 4; ++bar) {
        int const x = bar * kWidth / 4 + kWidth / 8;
        QColor const expected = kBars[(bar + first) % 4];
        for (int y : {1, kHeight / 2, kHeight - 2}) {
            QColor const got = QColor::fromRgba(image.pixel(x, y));
            if (std::abs(got.red() - expected.red()) > 40 || std::abs(got.green() - expected.green()) > 40 ||
                std::abs(got.blue() - expected.blue()) > 40)
                return false;
        }
    }
    return true;
}

// Ticks the receiver (a few milliseconds apart, as its thread would) until the condition holds.
bool tickUntil(Receiver& receiver, std::function<bool()> const& condition, int timeoutMs = 8000)
{
    return test_support::eventually(
        [&] {
            receiver.tick();
            return condition();
        },
        timeoutMs);
}

struct PictureCase
{
    char const* name;
    std::uint32_t code;
    // The line stride beyond the tightest one.
    int padding;
};

TEST(NdiReceiverPictures, EveryAcceptedFourCCShowsItsPicture)
{
    ndi_test::SoftwareCore core;
    std::string const name = ndi_test::uniqueName("Pictures");
    ndi_test::LocalSender sender(name);
    Receiver receiver(&core, QString::fromStdString(name), Bandwidth::Highest);
    ASSERT_EQ(receiver.state(), 1) << "made, nothing received yet";
    receiver.tick();
    EXPECT_EQ(receiver.state(), 1);
    EXPECT_EQ(receiver.sample(), nullptr) << "before the sender's first frame";

    PictureCase const cases[] = {
        {"UYVY", platform::ndi::FourCC_UYVY, 0},         {"UYVY-padded", platform::ndi::FourCC_UYVY, 64},
        {"UYVA", platform::ndi::FourCC_UYVA, 0},         {"UYVA-padded", platform::ndi::FourCC_UYVA, 64},
        {"BGRA", platform::ndi::FourCC_BGRA, 0},         {"BGRA-padded", platform::ndi::FourCC_BGRA, 64},
        {"BGRX", platform::ndi::FourCC_BGRX, 0},         {"RGBA", platform::ndi::FourCC_RGBA, 0},
        {"RGBA-padded", platform::ndi::FourCC_RGBA, 64}, {"NV12", platform::ndi::FourCC_NV12, 0},
        {"NV12-padded", platform::ndi::FourCC_NV12, 32}, {"I420", platform::ndi::FourCC_I420, 0},
        {"I420-padded", platform::ndi::FourCC_I420, 32},
    };
    int first = 0;
    for (PictureCase const& c : cases) {
        SCOPED_TRACE(c.name);
        first = (first + 1) % 4;
        int const tight = c.code == platform::ndi::FourCC_NV12 || c.code == platform::ndi::FourCC_I420   ? kWidth
                          : c.code == platform::ndi::FourCC_UYVY || c.code == platform::ndi::FourCC_UYVA ? kWidth * 2
                                                                                                         : kWidth * 4;
        int const stride = tight + c.padding;
        QImage last;
        bool const shown = tickUntil(receiver, [&] {
            // The sender repeats its picture, as a live source does.
            sender.send(c.code, kWidth, kHeight, stride, paint(c.code, stride, first));
            last = ndi_test::imageOf(receiver.sample());
            return receiver.state() == 2 && showsBars(last, first);
        });
        test_support::keepPicture(last, QStringLiteral("ndi-receiver-%1").arg(QLatin1String(c.name)));
        EXPECT_TRUE(shown) << "state " << receiver.state();
    }
}

// A FourCC the receiver does not take (RGBX, which the runtime carries) is logged with its number at every tick
// and leaves the receiver without a picture.
TEST(NdiReceiverPictures, AnUnacceptedFourCCIsLoggedAndShowsNothing)
{
    ndi_test::SoftwareCore core;
    std::string const name = ndi_test::uniqueName("Unaccepted");
    ndi_test::LocalSender sender(name);
    Receiver receiver(&core, QString::fromStdString(name), Bandwidth::Highest);
    std::vector<std::uint8_t> const bytes(std::size_t(kWidth) * 4 * kHeight, 0x80);
    std::string const logged = "Unsupported pixel format:" + std::to_string(platform::ndi::FourCC_RGBX);
    test_support::eventually(
        [&] {
            sender.send(platform::ndi::FourCC_RGBX, kWidth, kHeight, kWidth * 4, bytes);
            return sender.connections() > 0;
        },
        8000);
    // The frame arrives in its own time (a loaded machine takes longer): tick until a tick has it, which logs it.
    // The sender goes on sending meanwhile: the frame sent just before the connection counted may have gone to
    // nobody.
    bool const arrived = test_support::eventually(
        [&] {
            sender.send(platform::ndi::FourCC_RGBX, kWidth, kHeight, kWidth * 4, bytes);
            auto const one = test_support::recordsLoggedBy([&] { receiver.tick(); });
            return test_support::countText(one, logged) == 1u;
        },
        8000);
    ASSERT_TRUE(arrived) << "the sender's frame never reached the receiver";
    // From then on every tick has it, and logs it once.
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        for (int i = 0; i < 3; ++i) {
            receiver.tick();
            EXPECT_EQ(receiver.state(), 1);
        }
    });
    EXPECT_EQ(test_support::countText(records, logged), 3u);
    EXPECT_EQ(receiver.sample(), nullptr);
}

struct SteadyCase
{
    char const* name;
    std::uint32_t code;
    // Bytes of the frame the receiver makes.
    std::size_t frameBytes;
};

// A live source sends frame after frame of one size: in steady state each tick's frame takes memory kept from the
// earlier ones, not a fresh frame cleared and then overwritten, which faults in every page of it again once the
// allocator gave the last one back to the system. Only the faults of the thread that ticks are counted: the copy
// into the frame runs there, while the sender's thread and the runtime's reader may still be working through the
// frames queued before the count began, each in memory of its own. The pictures stay right.
TEST(NdiReceiverSteadyState, FramesReuseTheirMemory)
{
    constexpr int kLargeWidth = 1280;
    constexpr int kLargeHeight = 720;
    SteadyCase const cases[] = {
        {"BGRA", platform::ndi::FourCC_BGRA, std::size_t(kLargeWidth) * kLargeHeight * 4},
        {"UYVY", platform::ndi::FourCC_UYVY, std::size_t(kLargeWidth) * kLargeHeight * 2},
        {"NV12", platform::ndi::FourCC_NV12, std::size_t(kLargeWidth) * kLargeHeight * 3 / 2},
    };
    for (SteadyCase const& c : cases) {
        SCOPED_TRACE(c.name);
        ndi_test::SoftwareCore core;
        std::string const name = ndi_test::uniqueName(std::string("Steady") + c.name);
        ndi_test::LocalSender sender(name);
        Receiver receiver(&core, QString::fromStdString(name), Bandwidth::Highest);
        int const stride = c.code == platform::ndi::FourCC_BGRA   ? kLargeWidth * 4
                           : c.code == platform::ndi::FourCC_UYVY ? kLargeWidth * 2
                                                                  : kLargeWidth;
        std::vector<std::uint8_t> const bytes(c.frameBytes, 0x80);
        ASSERT_TRUE(tickUntil(receiver, [&] {
            sender.send(c.code, kLargeWidth, kLargeHeight, stride, bytes);
            return receiver.state() == 2 && receiver.sample() != nullptr;
        }));
        constexpr int kWarmUp = 5;
        constexpr int kTicks = 40;
        long faults = 0;
        for (int tick = 0; tick < kWarmUp + kTicks; ++tick) {
            long const before = test_support::minorPageFaultsOfThisThread();
            receiver.tick();
            if (tick >= kWarmUp)
                faults += test_support::minorPageFaultsOfThisThread() - before;
            ASSERT_EQ(receiver.state(), 2);
        }
        QImage const image = ndi_test::imageOf(receiver.sample());
        ASSERT_EQ(image.size(), QSize(kLargeWidth, kLargeHeight));
        double const perTick = double(faults) / kTicks;
        double const pagesOfAFrame = double(c.frameBytes) / double(sysconf(_SC_PAGESIZE));
        std::printf("%s: %.1f minor page faults a tick over %d ticks (a frame is %.0f pages)\n", c.name, perTick,
                    kTicks, pagesOfAFrame);
#ifndef VZ_TSAN
        // The race checker's shadow of the memory the runtime and the copy touch faults in pages of its own.
        EXPECT_LT(perTick, pagesOfAFrame / 20);
#endif
    }
}

void setFps(int fps)
{
    core::settings::globalSettings()->video()->setFps(static_cast<unsigned char>(fps));
}

// Once the runtime reports no sender, the state falls to 1 on the tick after two seconds' worth of ticks, at the
// frame rate of the moment (changed while the receiver lives); a sender that returns is received again.
TEST(NdiReceiverSignal, NoSignalAfterTwoSecondsOfTicksAndBackWhenTheSenderReturns)
{
    struct Case
    {
        int fps;
        int fallsOnTick;
    } const cases[] = {{30, 61}, {60, 121}};
    ndi_test::SoftwareCore core;
    std::string const name = ndi_test::uniqueName("Signal");
    setFps(30);
    Receiver receiver(&core, QString::fromStdString(name), Bandwidth::Highest);
    int start = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fps);
        // The frame rate changes under the living receiver.
        setFps(c.fps);
        ndi_test::Peer sender({"send", "--name", name, "--fps", "30", "--start", std::to_string(start)});
        int seen = -1;
        ASSERT_TRUE(tickUntil(receiver,
                              [&] {
                                  seen = ndi_test::counterOf(ndi_test::imageOf(receiver.sample()));
                                  return receiver.state() == 2 && seen >= start;
                              }))
            << "received " << seen << ", state " << receiver.state() << "\n"
            << sender.log();
        sender.stop();
        // The closed connection reaches the runtime at once; this leaves it time to say so.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        for (int tick = 1; tick < c.fallsOnTick; ++tick) {
            receiver.tick();
            ASSERT_EQ(receiver.state(), 2) << "tick " << tick;
        }
        receiver.tick();
        EXPECT_EQ(receiver.state(), 1) << "tick " << c.fallsOnTick;
        EXPECT_NE(receiver.sample(), nullptr) << "the last picture stays";
        start += 1000;
    }
    setFps(30);

    // Back: the receiver connects to the returning sender by itself.
    ndi_test::Peer again({"send", "--name", name, "--fps", "30", "--start", "5000"});
    EXPECT_TRUE(tickUntil(receiver, [&] {
        return receiver.state() == 2 && ndi_test::counterOf(ndi_test::imageOf(receiver.sample())) >= 5000;
    })) << again.log();
}

double rms(std::vector<float> const& sound)
{
    double sum = 0;
    for (float v : sound)
        sum += double(v) * v;
    return sound.empty() ? 0 : std::sqrt(sum / double(sound.size()));
}

// Two layers of one source hold a receiver each on their own threads; pausing one stops its pictures and its
// sound only. The sound of a tone comes through the synchroniser.
TEST(NdiReceiverClients, EachClientPausesItsOwnReceiver)
{
    ndi_test::SoftwareCore core;
    std::string const name = ndi_test::uniqueName("Clients");
    ndi_test::Peer sender({"send", "--name", name, "--fps", "30", "--tone", "1000", "--rate", "48000"});
    core::media::ndi::ReceiversHub hub(&core);
    auto const first = hub.connectToReceiver(QString::fromStdString(name));
    auto const second = hub.connectToReceiver(QString::fromStdString(name));
    ASSERT_TRUE(test_support::eventually([&] { return first->state() == 2 && second->state() == 2; }, 8000))
        << sender.log();
    EXPECT_TRUE(sender.waitForLine("connections 4", 4000).size() > 0) << "two receivers, two connections each\n"
                                                                      << sender.log();

    // The counters rise on both, each on its own thread.
    int const before = ndi_test::counterOf(ndi_test::imageOf(second->sample()));
    EXPECT_TRUE(test_support::eventually(
        [&] { return ndi_test::counterOf(ndi_test::imageOf(second->sample())) > before + 3; }, 4000));
    test_support::keepPicture(ndi_test::imageOf(second->sample()), QStringLiteral("ndi-receiver-counter"));

    std::vector<float> sound(882 * 2, 0.0f);
    EXPECT_TRUE(test_support::eventually(
        [&] {
            first->readAudio(sound.data(), 882);
            return rms(sound) > 0.001;
        },
        4000))
        << "the tone arrives";

    first->pause();
    EXPECT_TRUE(first->isPaused());
    EXPECT_EQ(first->sample(), nullptr);
    std::vector<float> untouched(882 * 2, 7.0f);
    first->readAudio(untouched.data(), 882);
    EXPECT_EQ(untouched, std::vector<float>(882 * 2, 7.0f)) << "a paused client writes no sound";
    int const paused = ndi_test::counterOf(ndi_test::imageOf(second->sample()));
    EXPECT_TRUE(test_support::eventually(
        [&] { return ndi_test::counterOf(ndi_test::imageOf(second->sample())) > paused + 3; }, 4000))
        << "the other layer goes on";
    EXPECT_EQ(second->state(), 2);

    first->play();
    EXPECT_FALSE(first->isPaused());
    EXPECT_TRUE(test_support::eventually([&] { return first->sample() != nullptr; }, 4000));

    hub.disconnectFromReceiver(first);
    EXPECT_EQ(first->state(), 0) << "its receiver is gone";
    EXPECT_EQ(first->sample(), nullptr);
    EXPECT_EQ(second->state(), 2);
}

} // namespace ndi_receiver_test
