#include "libcore/audio/driver/mac/driver.h"

#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::audio::Driver;
using Clock = std::chrono::steady_clock;

constexpr int kAuthRequest = 1;
constexpr int kAudioData = 8;
constexpr int kDisconnect = 15;
constexpr unsigned long kBlockFrames = 882;

struct Event
{
    double t = 0;
    std::string event;
    std::string name; // marks
    int type = -1;    // messages
    int length = -1;
    int first = 0;
    bool uniform = false;
    std::string field;
};

// The scripted device of fake_audio_device.py, with what it saw.
class FakeDevice
{
public:
    explicit FakeDevice(std::string const& scenario, std::string const& parameters = "{}")
        : m_server("../libcore/audio/driver/fake_audio_device.py", {scenario, parameters})
    {}

    std::vector<Event> events() const
    {
        std::vector<Event> result;
        std::ifstream in(m_server.folder() / "events");
        std::string line;
        while (std::getline(in, line)) {
            QJsonObject const object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            if (object.isEmpty())
                continue; // a line still being written
            Event event;
            event.t = object.value("t").toDouble();
            event.event = object.value("event").toString().toStdString();
            event.name = object.value("name").toString().toStdString();
            event.type = object.value("type").toInt(-1);
            event.length = object.value("length").toInt(-1);
            event.first = object.value("first").toInt();
            event.uniform = object.value("uniform").toBool();
            event.field = object.value("field").toString().toStdString();
            result.push_back(event);
        }
        return result;
    }

    // Waits for a mark of the scenario; false after timeoutMs.
    bool waitForMark(std::string const& name, int timeoutMs = 15000) const
    {
        auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            for (Event const& event : events()) {
                if (event.event == "mark" && event.name == name)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void touch(std::string const& name) const { std::ofstream(m_server.folder() / name).put('\n'); }
    std::string output() const { return m_server.output(); }

private:
    test_support::PythonServer m_server;
};

// The audio output's part: a block of 882 frames every 10 ms (twice the real pace, so that the tests need not wait
// long for a few blocks), each sample `value`.
class Pusher
{
public:
    Pusher(Driver& driver, float value)
        : m_thread([this, &driver, value] {
              std::vector<float> block(2 * kBlockFrames, value);
              while (!m_stop) {
                  driver.push(block.data(), kBlockFrames);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {}
    ~Pusher() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The events between two marks (the whole log when a mark is empty).
std::vector<Event> between(std::vector<Event> const& events, std::string const& from, std::string const& to)
{
    std::vector<Event> result;
    bool inside = from.empty();
    for (Event const& event : events) {
        if (event.event == "mark" && event.name == from) {
            inside = true;
            continue;
        }
        if (event.event == "mark" && !to.empty() && event.name == to)
            break;
        if (inside)
            result.push_back(event);
    }
    return result;
}

int countAudio(std::vector<Event> const& events)
{
    int count = 0;
    for (Event const& event : events)
        count += event.event == "message" && event.type == kAudioData ? 1 : 0;
    return count;
}

std::vector<Event> messages(std::vector<Event> const& events)
{
    std::vector<Event> result;
    for (Event const& event : events) {
        if (event.event == "message")
            result.push_back(event);
    }
    return result;
}

std::vector<double> times(std::vector<Event> const& events, std::string const& kind)
{
    std::vector<double> result;
    for (Event const& event : events) {
        if (event.event == kind)
            result.push_back(event.t);
    }
    return result;
}

std::string hexField(std::string const& password)
{
    static char const digits[] = "0123456789abcdef";
    std::string field(password);
    field.resize(32, '\0');
    std::string hex;
    for (unsigned char c : field) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The whole conversation: the password first and alone, audio as 3532-byte messages of the mix's 16-bit samples
// only between StartStream and StopStream (a block too large for one message as several whole ones), and
// Disconnect as the last word when the driver goes.
TEST(AudioDriverLink, AuthorisesFirstThenSendsAudioOnlyWhileTheDeviceStreams)
{
    FakeDevice device("stream", R"({"password": "Nine-bears-7-owls-Moss"})");
    auto driver = std::make_unique<Driver>(1);
    Pusher pusher(*driver, 0.25f);
    ASSERT_TRUE(device.waitForMark("streaming")) << device.output();
    pusher.stop();
    // A block beyond what one message's 16-bit length can carry goes as several whole messages.
    constexpr int kLargeFrames = 20000;
    std::vector<float> const large(2 * kLargeFrames, 0.75f);
    driver->push(large.data(), kLargeFrames);
    auto largeArrived = [&] {
        int frames = 0;
        for (Event const& message : messages(between(device.events(), "streaming", "")))
            frames += message.type == kAudioData && message.first == 24575 ? (message.length - 4) / 4 : 0;
        return frames;
    };
    for (auto until = Clock::now() + std::chrono::seconds(5); largeArrived() < kLargeFrames && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(largeArrived(), kLargeFrames);
    driver.reset();
    // The events file is complete once "closed" is in it.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (times(device.events(), "closed").empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<Event> const events = device.events();

    std::vector<Event> const all = messages(events);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().type, kAuthRequest);
    EXPECT_EQ(all.front().length, 36);
    EXPECT_EQ(all.front().field, hexField("Nine-bears-7-owls-Moss"));
    EXPECT_EQ(messages(between(events, "", "start")).size(), 1u) << "only the AuthRequest before StartStream";

    std::vector<Event> const streamed = messages(between(events, "start", "stop"));
    EXPECT_GE(countAudio(streamed), 10);
    for (Event const& message : messages(between(events, "start", "streaming"))) {
        if (message.type != kAudioData)
            continue;
        EXPECT_EQ(message.length, 3532);
        // 0.25 x 32767, truncated.
        EXPECT_EQ(message.first, 8191);
        EXPECT_TRUE(message.uniform);
    }
    for (Event const& message : messages(between(events, "streaming", ""))) {
        if (message.type == kAudioData && message.first == 24575) {
            EXPECT_TRUE(message.uniform);
            EXPECT_LE(message.length, 4 + 4 * 16382);
        }
    }
    EXPECT_EQ(countAudio(between(events, "quiet", "restart")), 0) << "audio after StopStream";
    EXPECT_GE(countAudio(between(events, "restart", "streaming")), 5);

    ASSERT_EQ(times(events, "closed").size(), 1u);
    EXPECT_EQ(all.back().type, kDisconnect);
    EXPECT_EQ(all.back().length, 4);
}

// Messages that come together in one read, one message spread over many reads, an unknown one skipped by its
// length: each handled once, in order, which the stream's state shows. A StartStream before the password was
// accepted, and an AuthResponse while streaming, leave the driver waiting for the next StartStream.
TEST(AudioDriverLink, HandlesMergedAndSplitMessagesOnceEachInOrder)
{
    FakeDevice device("framing");
    Driver driver(1);
    Pusher pusher(driver, 0.5f);
    ASSERT_TRUE(device.waitForMark("done", 20000)) << device.output();
    pusher.stop();
    std::vector<Event> const events = device.events();

    EXPECT_EQ(countAudio(between(events, "", "early-start")), 0) << "StartStream before the AuthResponse";
    EXPECT_EQ(countAudio(between(events, "early-start", "merged-stopped")), 0)
        << "StartStream then StopStream in one read";
    EXPECT_GE(countAudio(between(events, "merged-stopped", "merged-started")), 3)
        << "StartStream, StopStream, StartStream in one read";
    EXPECT_GE(countAudio(between(events, "split", "split-started")), 3) << "a StartStream sent byte by byte";
    EXPECT_EQ(countAudio(between(events, "reauthorised", "done")), 0) << "an AuthResponse while streaming";
    EXPECT_TRUE(times(events, "closed").empty()) << "the connection survived it all";
}

// What the device answers to the AuthRequest, and whether the driver must give up the connection (and come back
// a second later) or go on.
struct Reply
{
    char const* name;
    char const* hex;
    bool peerCloses;
    bool dropped;
};

// The fake expands "HUGE" to a message of type 0x4d and length 65535, the largest the field allows: skipped by its
// length like any unknown type.
class AudioDriverReply : public ::testing::TestWithParam<Reply>
{
};

TEST_P(AudioDriverReply, DropsTheLinkOnlyForWhatCannotBeReadOn)
{
    Reply const reply = GetParam();
    std::string const hex = reply.hex;
    std::string const parameters =
        std::string(R"({"reply": ")") + hex + R"(", "close": )" + (reply.peerCloses ? "true" : "false") + "}";
    FakeDevice device("malformed", parameters);
    Driver driver(1);
    Pusher pusher(driver, 0.5f);
    ASSERT_TRUE(device.waitForMark("done", 20000)) << device.output();
    pusher.stop();
    std::vector<Event> const events = device.events();

    std::vector<double> const accepts = times(events, "accept");
    if (!reply.dropped) {
        EXPECT_GE(countAudio(events), 3);
        EXPECT_TRUE(times(events, "closed").empty());
        EXPECT_EQ(accepts.size(), 1u);
        return;
    }
    EXPECT_EQ(countAudio(events), 0);
    std::vector<double> ends = times(events, reply.peerCloses ? "peer-closed" : "closed");
    ASSERT_FALSE(ends.empty()) << "the driver kept a link it cannot read on";
    ASSERT_EQ(accepts.size(), 2u) << "no new attempt";
    double const pause = accepts[1] - ends.front();
    EXPECT_GE(pause, 0.9);
    EXPECT_LE(pause, 1.8);
    // The new connection starts over with the password.
    std::vector<Event> const second = messages(between(events, "watched", ""));
    if (!reply.peerCloses) {
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(second.front().type, kAuthRequest);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, AudioDriverReply,
                         ::testing::Values(Reply{"LengthZero",
                                                 "0200080000000000"
                                                 "05000000",
                                                 false, true},
                                           Reply{"LengthOne",
                                                 "0200080000000000"
                                                 "05000100",
                                                 false, true},
                                           Reply{"LengthTwo",
                                                 "0200080000000000"
                                                 "05000200",
                                                 false, true},
                                           Reply{"LengthThree",
                                                 "0200080000000000"
                                                 "63000300",
                                                 false, true},
                                           Reply{"Refused",
                                                 "0200080001000000"
                                                 "05000400",
                                                 false, true},
                                           Reply{"AnswerWithoutResult",
                                                 "02000400"
                                                 "05000400",
                                                 false, true},
                                           Reply{"PeerCloses", "0200080000000000", true, true},
                                           Reply{"UnknownTypeSkipped",
                                                 "0200080000000000"
                                                 "63000a00010203040506"
                                                 "05000400",
                                                 false, false},
                                           Reply{"HugeLengthSkipped",
                                                 "0200080000000000"
                                                 "HUGE"
                                                 "05000400",
                                                 false, false}),
                         [](::testing::TestParamInfo<Reply> const& info) { return std::string(info.param.name); });

// A device that takes nothing while the mix goes on at full speed: push() returns at once every time, the blocks
// that wait stay few (the oldest go), and what the device reads later is whole messages, the newest last.
TEST(AudioDriverLink, PushNeverWaitsForADeviceThatDoesNotRead)
{
    FakeDevice device("never-read", R"({"receive_buffer": 4096})");
    Driver driver(1);
    {
        Pusher pusher(driver, 0.0f);
        ASSERT_TRUE(device.waitForMark("paused")) << device.output();
    }
    constexpr int kBlocks = 400;
    std::vector<float> block(2 * kBlockFrames);
    Clock::duration longest{};
    for (int index = 1; index <= kBlocks; ++index) {
        // Every sample of block i reads i on the wire.
        std::fill(block.begin(), block.end(), (static_cast<float>(index) + 0.5f) / 32767.0f);
        auto const start = Clock::now();
        driver.push(block.data(), kBlockFrames);
        longest = std::max(longest, Clock::now() - start);
        if (index % 8 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // let the worker see the backlog
        // The last block comes a block's time after the one before, as the mix sends them, so that the worker (slow
        // under ThreadSanitizer) has taken the bursts from the ring by then and only its own queue decides what stays.
        if (index == kBlocks - 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Bounded, not timed: a push that waited for the socket would wait for the device's 30 s.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device.touch("pushed");
    ASSERT_TRUE(device.waitForMark("drained")) << device.output();

    std::vector<Event> const late = messages(between(device.events(), "paused", "drained"));
    int previous = 0;
    int count = 0;
    for (Event const& message : late) {
        ASSERT_EQ(message.type, kAudioData);
        ASSERT_EQ(message.length, 3532);
        ASSERT_TRUE(message.uniform) << "a message made of two blocks";
        if (message.first == 0)
            continue; // the silent blocks from before the pause
        EXPECT_GT(message.first, previous);
        previous = message.first;
        ++count;
    }
    EXPECT_EQ(previous, kBlocks) << "the newest block must arrive";
    // What the sockets hold (64 KB sent, a few KB received) plus the eight waiting blocks, far below all.
    EXPECT_LT(count, 60);
    EXPECT_GT(driver.droppedBlocks(), static_cast<unsigned long>(kBlocks - 60));
    EXPECT_EQ(driver.state(), Driver::Streaming);
}

// Records the driver must not act on, and the one it must; none of the refused ones gets a connection.
struct RecordCase
{
    char const* name;
    char const* record;
    bool connects;
    char const* logged;
};

class AudioDriverRecord : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(AudioDriverRecord, ConnectsOnlyWithAPrivateWellFormedRecord)
{
    RecordCase const check = GetParam();
    if (std::string(check.record) == "foreign" && ::getuid() != 0)
        GTEST_SKIP() << "giving the record to another user needs root";
    FakeDevice device("idle", std::string(R"({"duration": 2.5, "record": ")") + check.record + "\"}");
    std::string const logged = test_support::textLoggedBy([&] {
        Driver driver(1);
        ASSERT_TRUE(device.waitForMark("done", 10000)) << device.output();
    });
    std::vector<Event> const events = device.events();
    if (check.connects) {
        ASSERT_EQ(times(events, "accept").size(), 1u);
        ASSERT_FALSE(messages(events).empty());
        EXPECT_EQ(messages(events).front().type, kAuthRequest);
    } else {
        EXPECT_TRUE(times(events, "accept").empty());
        EXPECT_TRUE(messages(events).empty());
        // It keeps trying: the device may come right.
        EXPECT_NE(logged.find("Reconnecting to audio driver."), std::string::npos);
    }
    EXPECT_NE(logged.find(check.logged), std::string::npos) << logged;
}

INSTANTIATE_TEST_SUITE_P(
    Records, AudioDriverRecord,
    ::testing::Values(RecordCase{"Private", "good", true, ""},
                      RecordCase{"GroupReadable", "mode0640", false, "open to other users"},
                      RecordCase{"WorldReadable", "mode0604", false, "open to other users"},
                      RecordCase{"OtherUsers", "foreign", false, "belongs to another user"},
                      RecordCase{"PlantedLink", "link", false, "Error: can't read the audio device's properties"},
                      RecordCase{"Junk", "junk", false, "unexpected content"},
                      RecordCase{"PortOutOfRange", "bad-port", false, "bad port"},
                      RecordCase{"NoPassword", "no-password", false, "incomplete"},
                      RecordCase{"PasswordOverTheField", "long-password", false, "more than the 32"}),
    [](::testing::TestParamInfo<RecordCase> const& info) { return std::string(info.param.name); });

// The port is another user's (the device left and someone else took the port): the driver connects, finds the
// listener is not its user's, and sends nothing, the password least of all.
TEST(AudioDriverLink, SendsNoPasswordToAnotherUsersListener)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to make";
    FakeDevice device("idle", R"({"duration": 2.5, "foreign_listener": true})");
    std::string const logged = test_support::textLoggedBy([&] {
        Driver driver(1);
        ASSERT_TRUE(device.waitForMark("done", 10000)) << device.output();
    });
    std::vector<Event> const events = device.events();
    EXPECT_GE(times(events, "accept").size(), 1u);
    EXPECT_TRUE(messages(events).empty());
    EXPECT_NE(logged.find("password not sent"), std::string::npos) << logged;
}

// A device that stays away fails every attempt, a second apart, for the same reason: the log says it once, and once
// the device is there, how many attempts failed meanwhile.
TEST(AudioDriverLink, ADeviceThatStaysAwayIsSaidOnceAndItsComingOnce)
{
    auto const count = [](std::string const& text, std::string const& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    std::vector<Event> events;
    std::string const logged = test_support::textLoggedBy([&] {
        Driver driver(1);
        // Some three attempts find no device.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        FakeDevice device("idle", R"({"duration": 2.5})");
        ASSERT_TRUE(device.waitForMark("done", 10000)) << device.output();
        events = device.events();
    });
    EXPECT_GE(times(events, "accept").size(), 1u);
    // The reason depends on what an earlier device left (no record, or a record of a port no one listens on).
    EXPECT_EQ(count(logged, "\tERROR\t"), 1u) << logged;
    EXPECT_EQ(count(logged, "Reconnecting to audio driver."), 1u) << logged;
    size_t const reached = logged.find("The audio device is reached after ");
    ASSERT_NE(reached, std::string::npos) << logged;
    EXPECT_GE(std::stoi(logged.substr(reached + std::strlen("The audio device is reached after "))), 3) << logged;
}

// With no device the worker sits in its one-second pause; the driver still goes at once.
TEST(AudioDriverLink, EndsAtOnceWhileTheDeviceIsAbsent)
{
    auto driver = std::make_unique<Driver>(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<float> block(2 * kBlockFrames, 0.5f);
    driver->push(block.data(), kBlockFrames);
    EXPECT_EQ(driver->state(), Driver::Disconnected);
    auto const start = Clock::now();
    driver.reset();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 500);
}

} // namespace
