/*
 * Exercises the device, its stream source and its sink in process: tests write properties or
 * select formats, then read the outcome back through getters, raw property bytes, the log, the
 * stored settings and a recording output. Size, format list and active index must agree after each
 * change, and most tests check them together. A restart is played by making another device on the
 * same settings, so whatever the next start should find must be stored before that device is made.
 * Index numbers in the tests refer to the order of the standard list, which one test pins down.
 */
#include "camera_extension/device_source.h"

#include "camera_extension/device_client_info.h"
#include "camera_extension/pixel_buffer.h"
#include "camera_extension/sample_buffer.h"
#include "camera_extension/settings.h"
#include "camera_extension/sink_stream.h"
#include "camera_extension/stream_source.h"
#include "tests/camera_extension/extension_test_support.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace camera_extension;
using extension_test::LogCollector;
using extension_test::PreferencesHome;
using extension_test::RecordingOutput;

namespace {

// Takes plain unsigned numbers so that a test can also build values the device must refuse. The
// result is 12 bytes, three little-endian words: 1920, 1080, 1 gives 80 07 00 00, 38 04 00 00, 01
// 00 00 00.
std::vector<std::uint8_t> foreValue(std::uint32_t width, std::uint32_t height, std::uint32_t force)
{
    return encodeForceResolution({width, height, force});
}

// Reads the stored keys directly, not through Settings, so that a missing key stays visible: {-1,
// -1} means no force was ever saved, while {0, 0} means that the end of a force was saved.
Resolution savedForcedResolution()
{
    QSettings file(Settings::filePath(), QSettings::IniFormat);
    return {file.value("ForcedWidth", -1).toInt(), file.value("ForcedHeight", -1).toInt()};
}

// GoogleTest makes a new fixture object for each test. Devices are locals of the test body, so
// they are destroyed before output, whose address makeDevice() gives them; a device kept in a
// member declared above output would outlive it.
class DeviceSourceTest : public ::testing::Test
{
protected:
    // The output is attached only once the device has its first list, so formatListCount() starts
    // at 0 and counts replacements alone: a force and its end make 2.
    std::unique_ptr<DeviceSource> makeDevice()
    {
        auto device = DeviceSource::deviceWithLocalizedName("Vezmora Virtual Webcam Extension");
        device->streamSource().setOutput(&output);
        return device;
    }
    // Works the size out from the list and the index instead of asking resolution(), so that a
    // test can hold one against the other. An index beyond the list gives a default Resolution
    // rather than a read past the end.
    Resolution activeSize(DeviceSource& device)
    {
        auto const formats = device.streamSource().formats();
        auto const index = device.streamSource().activeFormatIndex();
        return index < formats.size() ? Resolution{formats[index]->width(), formats[index]->height()} : Resolution{};
    }
    // For writes that must be accepted, which includes ending a force that was never on. Tests of
    // refused values call setDeviceProperties() themselves, since the expectation here would fail.
    void writeFore(DeviceSource& device, std::vector<std::uint8_t> const& value)
    {
        EXPECT_TRUE(device.setDeviceProperties({{kPropertyForceResolution, value}}));
    }

    PreferencesHome home;
    LogCollector log;
    RecordingOutput output;
};

} // namespace

TEST_F(DeviceSourceTest, FirstStartOffersTheStandardFormatsAt1280x720)
{
    auto device = makeDevice();
    EXPECT_EQ(device->resolution(), (Resolution{1280, 720}));
    EXPECT_EQ(device->forcedResolution(), (Resolution{0, 0}));
    auto const formats = device->streamSource().formats();
    ASSERT_EQ(formats.size(), 23u);
    // Counted from 320 x 240 at index 0, the eighth entry is 1280 x 720, so index and resolution
    // name the same format.
    EXPECT_EQ(device->streamSource().activeFormatIndex(), 7u);
    ASSERT_NE(device->streamSink(), nullptr);
    auto const sinkFormats = device->streamSink()->formats();
    ASSERT_EQ(sinkFormats.size(), 1u);
    EXPECT_EQ(sinkFormats[0]->width(), 1280);
    EXPECT_EQ(sinkFormats[0]->height(), 720);
    EXPECT_EQ(device->streamSource().localizedName(), "Vezmora.Video");
    EXPECT_EQ(device->streamSink()->localizedName(), "Vezmora.Video.Sink");
    // The first device is still alive while the second is made, so the two identifiers exist side
    // by side.
    EXPECT_NE(device->deviceID(), makeDevice()->deviceID()) << "a fresh identifier at every start";
}

// The order is part of what is tested, because formats are selected by index: 3 is 640 x 480, 7 is
// 1280 x 720, 12 is 1920 x 1080 and 22 is 1080 x 1920. Moving an entry breaks the tests that use
// these numbers.
TEST_F(DeviceSourceTest, StandardFormatsAreTheTwentyThreeSizesInOrder)
{
    auto const formats = StreamFormatFactory().createFormats();
    std::vector<Resolution> sizes;
    for (auto const& format : formats) {
        EXPECT_EQ(format->formatDescription->mediaSubtype, kPixelFormatBGRA);
        sizes.push_back({format->width(), format->height()});
    }
    std::vector<Resolution> const expected = {
        {320, 240},  {320, 180},   {512, 384},   {640, 480},   {640, 360},   {800, 600},   {1024, 768}, {1280, 720},
        {176, 144},  {352, 288},   {1280, 960},  {1600, 1200}, {1920, 1080}, {1920, 1440}, {960, 540},  {960, 720},
        {1024, 576}, {2560, 1440}, {3840, 2160}, {4096, 2160}, {480, 640},   {720, 1280},  {1080, 1920}};
    EXPECT_EQ(sizes, expected);

    // A zero width yields no format and one log line. As the count covers the whole test, it also
    // shows that none of the 23 standard formats logged that failure.
    EXPECT_EQ(StreamFormatFactory().createFormatWithWidth(0, 480), nullptr);
    EXPECT_EQ(log.count("Unable to create CMVideoFormatDescription"), 1);
}

TEST_F(DeviceSourceTest, SavedForcedResolutionIsTheOnlyFormatAtTheNextStart)
{
    // Must come before makeDevice(): the saved size takes effect as the device starts.
    Settings().saveForcedResolution({1920, 1080});
    auto device = makeDevice();
    EXPECT_EQ(device->resolution(), (Resolution{1920, 1080}));
    EXPECT_EQ(device->forcedResolution(), (Resolution{1920, 1080}));
    ASSERT_EQ(device->streamSource().formats().size(), 1u);
    EXPECT_EQ(activeSize(*device), (Resolution{1920, 1080}));
    // A force restored from the settings reads back just like one written by the main program,
    // with the flag set to 1.
    auto const fore = device->forceResolutionInfo();
    EXPECT_EQ(fore.width, 1920u);
    EXPECT_EQ(fore.height, 1080u);
    EXPECT_EQ(fore.force, 1u);
}

TEST_F(DeviceSourceTest, EndingAForceBringsBackTheStandardFormatsAndSavesNone)
{
    auto device = makeDevice();
    writeFore(*device, foreValue(1920, 1080, 1));
    EXPECT_EQ(device->streamSource().formats().size(), 1u);
    EXPECT_EQ(savedForcedResolution(), (Resolution{1920, 1080}));

    writeFore(*device, foreValue(0, 0, 0));
    EXPECT_EQ(device->streamSource().formats().size(), 23u);
    // The list returns with the entry that matches the current output, 1920 x 1080 at index 12,
    // not with the index 7 of a first start. The output size therefore stays as it was.
    EXPECT_EQ(device->streamSource().activeFormatIndex(), 12u);
    EXPECT_EQ(device->resolution(), (Resolution{1920, 1080}));
    EXPECT_EQ(savedForcedResolution(), (Resolution{0, 0}));
    EXPECT_EQ(output.formatListCount(), 2u) << "the node hears of both lists";
}

// Forcing replaces the list without remapping the index; the size must follow the new list even when the index
// found is the one already selected.
TEST_F(DeviceSourceTest, ForcedSizeIsAppliedWheneverTheListChanges)
{
    auto device = makeDevice();
    writeFore(*device, foreValue(1366, 768, 1));
    // 1366 x 768 is no standard size. The list shrinks to that one entry, so the selection goes
    // from 7 to 0.
    EXPECT_EQ(device->streamSource().activeFormatIndex(), 0u);
    EXPECT_EQ(device->resolution(), (Resolution{1366, 768}));

    writeFore(*device, foreValue(1600, 900, 1));
    EXPECT_EQ(device->streamSource().formats().size(), 1u);
    EXPECT_EQ(device->resolution(), (Resolution{1600, 900})) << "index 0 again, but another size";
    EXPECT_EQ(device->streamSink()->formats()[0]->width(), 1280) << "the sink keeps the format it started with";

    // Standard formats back while the output is a size they do not list: the device follows the selected one.
    writeFore(*device, foreValue(0, 0, 0));
    EXPECT_EQ(device->streamSource().formats().size(), 23u);
    // Compared with the selected format rather than with fixed numbers: 1600 x 900 has no standard
    // entry, and the test leaves open which one is chosen, as long as device and stream agree.
    EXPECT_EQ(device->resolution(), activeSize(*device));
}

TEST_F(DeviceSourceTest, ForcingWhileTheFirstStandardFormatIsSelected)
{
    auto device = makeDevice();
    // Index 0 is selected beforehand because the forced list of one also uses index 0. A device
    // that followed only changes of the index would stay at 320 x 240.
    device->streamSource().setActiveFormatIndex(0);
    EXPECT_EQ(device->resolution(), (Resolution{320, 240}));
    writeFore(*device, foreValue(1920, 1080, 1));
    EXPECT_EQ(device->resolution(), (Resolution{1920, 1080}));
}

TEST_F(DeviceSourceTest, EndingAForceNeverStartedRebuildsNothing)
{
    auto device = makeDevice();
    auto const before = device->streamSource().formats();
    // With the flag false and no force on, the call reports success although it changes nothing;
    // the node is not told of a new list either.
    EXPECT_TRUE(device->streamSource().forceAvailableFormats(1280, 720, false));
    EXPECT_EQ(device->streamSource().formats(), before) << "the same format objects";
    EXPECT_EQ(output.formatListCount(), 0u);
    writeFore(*device, foreValue(0, 0, 0));
    EXPECT_EQ(output.formatListCount(), 0u);
    EXPECT_EQ(log.count("force resoluton saved 0x0, 1"), 0) << "an unchanged value is not saved";
}

// All cases run on one device, so each one also shows that the value before it left nothing
// behind.
TEST_F(DeviceSourceTest, ForeValuesTheDeviceIgnoresOrRefuses)
{
    struct Case
    {
        char const* what;
        std::vector<std::uint8_t> value;
        // Whether the writer hears of success: ending a force that was never on is one.
        bool accepted;
    };
    // Both odd lengths are made from a value that is valid at 12 bytes, so that the length alone
    // can be the reason for the refusal.
    std::vector<std::uint8_t> eleven = foreValue(640, 480, 1);
    eleven.pop_back();
    std::vector<std::uint8_t> thirteen = foreValue(640, 480, 1);
    thirteen.push_back(0);
    // The limits are the extremes of the standard list: widths from 176 to 4096, heights from 144
    // to 2160. So 100 is too small either way, 5000 is too wide and 4000 too high. 0xFFFFFFF0
    // would be -16 if read as signed.
    Case const cases[] = {
        {"11 bytes", eleven, false},
        {"13 bytes", thirteen, false},
        {"force 0 with a size", foreValue(640, 480, 0), true},
        {"height below the stripe", foreValue(1920, 1, 1), false},
        {"narrower than the smallest format", foreValue(100, 480, 1), false},
        {"lower than the smallest format", foreValue(640, 100, 1), false},
        {"wider than the largest format", foreValue(5000, 1080, 1), false},
        {"higher than the largest format", foreValue(1920, 4000, 1), false},
        {"no width", foreValue(0, 720, 1), false},
        {"width that is negative as a signed number", foreValue(0xFFFFFFF0u, 720, 1), false},
    };
    auto device = makeDevice();
    for (Case const& c : cases) {
        EXPECT_EQ(device->setDeviceProperties({{kPropertyForceResolution, c.value}}), c.accepted) << c.what;
        EXPECT_EQ(device->forcedResolution(), (Resolution{0, 0})) << c.what;
        EXPECT_EQ(device->resolution(), (Resolution{1280, 720})) << c.what;
        EXPECT_EQ(device->streamSource().formats().size(), 23u) << c.what;
    }
    EXPECT_EQ(output.formatListCount(), 0u);
    EXPECT_EQ(savedForcedResolution(), (Resolution{-1, -1})) << "nothing saved";

    // The bounds themselves are the sizes of the standard formats, and may be forced.
    writeFore(*device, foreValue(176, 2160, 1));
    // 176 x 2160 is not in the standard list: it joins the smallest width to the largest height,
    // so a forced size need not match a standard format.
    EXPECT_EQ(device->resolution(), (Resolution{176, 2160}));
    writeFore(*device, foreValue(4096, 144, 1));
    EXPECT_EQ(device->resolution(), (Resolution{4096, 144}));
}

// A saved size is held to the same limits as a written one. Height 2 is below 144, so the device
// starts as if no force had been saved.
TEST_F(DeviceSourceTest, OutOfRangeSavedResolutionIsNotApplied)
{
    Settings().saveForcedResolution({1920, 2});
    auto device = makeDevice();
    EXPECT_EQ(device->resolution(), (Resolution{1280, 720}));
    EXPECT_EQ(device->forcedResolution(), (Resolution{0, 0}));
    EXPECT_EQ(device->streamSource().formats().size(), 23u);
}

TEST_F(DeviceSourceTest, FormatSelection)
{
    auto device = makeDevice();
    // Drops the lines written during the start, so that the counts below cover only the selections
    // made here.
    log.clear();
    // One past the last valid index, 22. The refusal is logged and the earlier selection stays.
    device->streamSource().setActiveFormatIndex(23);
    EXPECT_EQ(log.count("Invalid index"), 1);
    EXPECT_EQ(device->streamSource().activeFormatIndex(), 7u);
    EXPECT_EQ(device->resolution(), (Resolution{1280, 720}));

    device->streamSource().setActiveFormatIndex(3);
    EXPECT_EQ(device->resolution(), (Resolution{640, 480}));
    EXPECT_EQ(log.count("Device::setResolution 640x480"), 1);
    device->streamSource().setActiveFormatIndex(3);
    EXPECT_EQ(log.count("Device::setResolution 640x480"), 1) << "the same index changes nothing";

    // Both dimensions have to match: 1080 x 1920 finds index 22, not the 1920 x 1080 at index 12.
    // A size that is not listed returns false and keeps the selection.
    EXPECT_TRUE(device->streamSource().setActiveFormatWithWidth(1080, 1920));
    EXPECT_EQ(device->streamSource().activeFormatIndex(), 22u);
    EXPECT_FALSE(device->streamSource().setActiveFormatWithWidth(1366, 768));
    EXPECT_EQ(device->streamSource().activeFormatIndex(), 22u);

    StreamProperties written;
    written.activeFormatIndex = 12;
    EXPECT_TRUE(device->streamSource().setStreamProperties(written));
    StreamProperties const read = device->streamSource().streamPropertiesForProperties(
        {StreamProperty::ActiveFormatIndex, StreamProperty::FrameDuration});
    // The frame duration is a fraction of a second, value over timescale, so 1 over 30 is thirty
    // frames a second.
    EXPECT_EQ(read.activeFormatIndex, 12u);
    EXPECT_EQ(read.frameDurationValue, 1);
    EXPECT_EQ(read.frameDurationTimescale, 30) << "the device's rate";
    EXPECT_EQ(device->resolution(), (Resolution{1920, 1080}));

    log.clear();
    // The sink has a single format, so index 1 is already out of range. The log was cleared just
    // before, which makes the one line counted the sink's own.
    device->streamSink()->setActiveFormatIndex(1);
    EXPECT_EQ(log.count("Invalid index"), 1);
    StreamProperties const sink =
        device->streamSink()->streamPropertiesForProperties(device->streamSink()->availableProperties());
    EXPECT_EQ(sink.activeFormatIndex, 0u);
    EXPECT_EQ(sink.sinkBufferQueueSize, 1u);
    EXPECT_EQ(sink.sinkBuffersRequiredForStartup, 1u);
}

TEST_F(DeviceSourceTest, ClientListHoldsThirtyTwoInConnectionOrder)
{
    auto device = makeDevice();
    // Process numbers 1001 to 1032 fill all 32 places, so 1033 is turned away.
    for (int pid = 1001; pid <= 1032; ++pid)
        EXPECT_TRUE(device->onClientConnected(pid));
    EXPECT_FALSE(device->onClientConnected(1033));

    auto const records = decodeClientsInfo(device->clientsInfo());
    // 32 records of 24 bytes make 768. The size does not depend on how many clients there are:
    // unused places are sent as zeros.
    ASSERT_EQ(device->clientsInfo().size(), 768u);
    ASSERT_EQ(records.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(records[i].pid, std::uint32_t(1001 + i));
        EXPECT_EQ(records[i].width, 1280u);
        EXPECT_EQ(records[i].height, 720u);
        EXPECT_EQ(records[i].fps, 0.0) << "no frame reached a reader yet";
        EXPECT_EQ(records[i].reserved, 0u);
    }

    // 1005 stood at index 4. Its place is closed up, not left empty: 1006 moves from index 5 to 4,
    // and 1033, now accepted, is added at index 31.
    device->onClientDisconnected(1005);
    EXPECT_TRUE(device->onClientConnected(1033));
    auto const after = decodeClientsInfo(device->clientsInfo());
    EXPECT_EQ(after[4].pid, 1006u);
    EXPECT_EQ(after[31].pid, 1033u);
}

TEST_F(DeviceSourceTest, ClientConnectedTwiceLeavesWithItsFirstDisconnection)
{
    auto device = makeDevice();
    EXPECT_TRUE(device->onClientConnected(42));
    EXPECT_TRUE(device->onClientConnected(7));
    EXPECT_TRUE(device->onClientConnected(42));
    // Connections of one process are not counted: after 42, 7, 42 a single disconnection of 42
    // leaves only 7, and the next record is empty (pid 0).
    device->onClientDisconnected(42);
    auto const records = decodeClientsInfo(device->clientsInfo());
    EXPECT_EQ(records[0].pid, 7u);
    EXPECT_EQ(records[1].pid, 0u);
    device->onClientDisconnected(99); // never connected
    EXPECT_EQ(decodeClientsInfo(device->clientsInfo())[0].pid, 7u);
}

TEST_F(DeviceSourceTest, DevicePropertiesAsTheMainProgramReadsThem)
{
    auto device = makeDevice();
    EXPECT_EQ(device->availableProperties(),
              (std::vector<std::string>{kPropertyTransportType, kPropertyModel, kPropertyClients,
                                        kPropertyForceResolution, kPropertyFrameRate}));
    // Connects while the output is still 1280 x 720. The record read after the force shows 960 x
    // 540, so a client's size follows the output and is not fixed at connection.
    device->onClientConnected(321);
    writeFore(*device, foreValue(960, 540, 1));
    DeviceProperties const values = device->devicePropertiesForProperties(device->availableProperties());
    EXPECT_EQ(values.at(kPropertyTransportType), (std::vector<std::uint8_t>{'t', 'r', 'i', 'v'}));
    EXPECT_EQ(std::string(values.at(kPropertyModel).begin(), values.at(kPropertyModel).end()),
              "Vezmora Camera Extension");
    auto const clients = decodeClientsInfo(values.at(kPropertyClients));
    EXPECT_EQ(clients[0].pid, 321u);
    EXPECT_EQ(clients[0].width, 960u) << "the current output size";
    EXPECT_EQ(values.at(kPropertyForceResolution), foreValue(960, 540, 1));
    EXPECT_EQ(values.at(kPropertyFrameRate), (std::vector<std::uint8_t>{30, 0, 0, 0}));
    // A name the device does not know is left out of the answer, instead of being returned with an
    // empty value.
    EXPECT_TRUE(device->devicePropertiesForProperties({"4cc_what_glob_0000"}).empty());
}

TEST_F(DeviceSourceTest, TheMainProgramsFrameRateIsOfferedAndKeptForTheNextStart)
{
    auto device = makeDevice();
    EXPECT_EQ(device->frameRate(), 30);
    device->onClientConnected(321);
    EXPECT_TRUE(device->setDeviceProperties({{kPropertyFrameRate, {25, 0, 0, 0}}}));
    EXPECT_EQ(device->frameRate(), 25);
    EXPECT_EQ(
        device->streamSource().streamPropertiesForProperties({StreamProperty::FrameDuration}).frameDurationTimescale,
        25);
    EXPECT_EQ(device->devicePropertiesForProperties({kPropertyFrameRate}).at(kPropertyFrameRate),
              (std::vector<std::uint8_t>{25, 0, 0, 0}));
    EXPECT_EQ(QSettings(Settings::filePath(), QSettings::IniFormat).value("FrameRate").toInt(), 25);
    // Ends the first run before the next device is made, so the 25 found there can only come from
    // the settings.
    device.reset();
    EXPECT_EQ(makeDevice()->frameRate(), 25) << "the waiting picture comes at the last rate told";

    // Both properties in one write: each is applied.
    device = makeDevice();
    EXPECT_TRUE(device->setDeviceProperties(
        {{kPropertyFrameRate, {60, 0, 0, 0}}, {kPropertyForceResolution, foreValue(640, 480, 1)}}));
    EXPECT_EQ(device->frameRate(), 60);
    EXPECT_EQ(device->forcedResolution(), (Resolution{640, 480}));
}

// The readers are listed with the rate their frames come at, not with the one offered: told 60, fed 30, the menu of
// the main program says 30; frames dropped for want of a free buffer do not count.
TEST_F(DeviceSourceTest, ClientsAreListedWithTheRateTheirFramesReachThem)
{
    struct Case
    {
        char const* name;
        int takeEvery;
        double expected;
    };
    // Frames are sent at 30 a second in both cases. When the output takes only every second one,
    // 15 are left to reach the readers.
    for (Case const& c : {Case{"every frame taken", 1, 30.0}, Case{"every second frame dropped", 2, 15.0}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own output, since takeEvery() changes which frames it accepts. That is
        // why makeDevice(), which attaches the fixture's output, is not used here.
        RecordingOutput readers;
        readers.takeEvery(c.takeEvery);
        auto device = DeviceSource::deviceWithLocalizedName("Vezmora Virtual Webcam Extension");
        device->streamSource().setOutput(&readers);
        // The offered rate is set to twice the rate of the frames, so that a record which merely
        // repeated it would read 60 and fail both cases.
        ASSERT_TRUE(device->setFrameRate(60));
        ASSERT_TRUE(device->onClientConnected(321));
        auto const pixels = Ref<media::PixelBuffer>::adopt(media::PixelBuffer::create(kPixelFormatBGRA, 64, 36));
        // A second of frames at 30 a second, paced by the clock as the main program sends them.
        auto next = std::chrono::steady_clock::now();
        // 31 frames enclose 30 intervals of 33.333 ms, which is one second.
        for (int i = 0; i <= 30; ++i) {
            std::this_thread::sleep_until(next);
            std::int64_t const now = hostTimeNanoseconds();
            auto const frame =
                Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(pixels.get(), hostTime(now)));
            device->streamSource().sendSampleBuffer(*frame.get(), false, now);
            // Moves on from the planned time, not from the time of waking, so that a late wake-up
            // delays one frame without slowing the average rate.
            next += std::chrono::microseconds(33333);
        }
        double const fps = decodeClientsInfo(device->clientsInfo())[0].fps;
        // A tenth either way allows for the scheduling of a real clock: 27 to 33 for the first
        // case, 13.5 to 16.5 for the second. The two ranges do not overlap.
        EXPECT_NEAR(fps, c.expected, c.expected * 0.1);
        EXPECT_EQ(device->frameRate(), 60) << "still offered at the rate told";
        // The output belongs to this round of the loop only, so it is detached while it still
        // exists.
        device->streamSource().setOutput(nullptr);
    }
}

TEST_F(DeviceSourceTest, FrameRatesTheDeviceRefuses)
{
    struct Case
    {
        char const* what;
        std::vector<std::uint8_t> value;
    };
    // The accepted range is 1 to 240. The negative case is -25 when read as signed. In the last
    // case the word is 0x01000019, or 16777241; code that looked only at the first byte would take
    // it for 25.
    Case const cases[] = {
        {"no bytes", {}},
        {"3 bytes", {25, 0, 0}},
        {"5 bytes", {25, 0, 0, 0, 0}},
        {"zero", {0, 0, 0, 0}},
        {"above the highest", {241, 0, 0, 0}},
        {"negative as a signed number", {0xE7, 0xFF, 0xFF, 0xFF}},
        {"a high byte set", {25, 0, 0, 1}},
    };
    auto device = makeDevice();
    for (Case const& c : cases) {
        EXPECT_FALSE(device->setDeviceProperties({{kPropertyFrameRate, c.value}})) << c.what;
        EXPECT_EQ(device->frameRate(), 30) << c.what;
    }
    EXPECT_FALSE(device->setFrameRate(0));
    EXPECT_FALSE(device->setFrameRate(241));
    // Checks that the key is absent, not what it holds, so that a refused rate written as 0 or as
    // the default would be noticed too.
    EXPECT_FALSE(QSettings(Settings::filePath(), QSettings::IniFormat).contains("FrameRate")) << "nothing saved";
    // The bounds themselves are taken.
    EXPECT_TRUE(device->setDeviceProperties({{kPropertyFrameRate, {1, 0, 0, 0}}}));
    EXPECT_EQ(device->frameRate(), 1);
    EXPECT_TRUE(device->setDeviceProperties({{kPropertyFrameRate, {240, 0, 0, 0}}}));
    EXPECT_EQ(device->frameRate(), 240);
}

TEST_F(DeviceSourceTest, RecordsOfTheLinkAreLittleEndianAndPacked)
{
    DeviceClientInfo record;
    record.pid = 0x01020304;
    record.width = 640;
    record.height = 480;
    record.fps = 60.0;
    std::vector<std::uint8_t> const bytes = encodeClientsInfo({record});
    ASSERT_EQ(bytes.size(), 768u);
    // Fields follow each other without padding: pid at byte 0, width at 4, height at 8, the rate
    // as a double at 12, reserved at 20. 640 is 0x280, sent as 80 02; 60.0 is 0x404E000000000000,
    // so its only nonzero bytes, 4E 40, come last. Aligning the double to 8 bytes would move it to
    // 16 and break the layout.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 24)),
              (std::vector<std::uint8_t>{4, 3, 2, 1, 0x80, 2, 0,    0,    0xE0, 1, 0, 0,
                                         0, 0, 0, 0, 0,    0, 0x4E, 0x40, 0,    0, 0, 0}));
    // The other 31 records, 744 bytes, are filled with zeros.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 24, bytes.end()), std::vector<std::uint8_t>(744, 0));
    EXPECT_EQ(encodeForceResolution({1920, 1080, 1}),
              (std::vector<std::uint8_t>{0x80, 7, 0, 0, 0x38, 4, 0, 0, 1, 0, 0, 0}));
    // A value one byte short decodes to nothing, rather than to a partly filled record.
    EXPECT_FALSE(decodeForceResolution(std::vector<std::uint8_t>(11)).has_value());
}
