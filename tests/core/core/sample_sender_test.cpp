/*
 * Pins down what SampleSender promises on a single thread: whom it asks, in what order, what it
 * hands over and how it reports errors. Most checks compare a shared journal with the exact list
 * of calls expected, so an extra question fails a test as surely as a missing one. Parameterized
 * tests cover the pixel formats and the ways a send can fail. After a failure, register calls run
 * on a helper thread, so a lock left held ends the process with a message instead of hanging it.
 */
#include "core/core/sample_sender.h"

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "tests/core/core/recording_stealer.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using core::SampleSender;
using core::media::ImageSample;
using core::media::PixelFormat;
using core::test::Journal;
using core::test::RecordingStealer;
using namespace std::chrono_literals;

// Makes a new sample each time, so comparing pointers tells one frame from another. The image
// format is what the sender's format check is tested with.
std::shared_ptr<ImageSample> makeFrame(QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(8, 4, format);
    image.fill(Qt::red);
    return std::make_shared<ImageSample>(image);
}

// Collects what goes to Qt's debug output while it lives.
class DebugOutput
{
public:
    // Qt has one message handler per process, so the previous one is kept and put back by the
    // destructor.
    DebugOutput() { m_previous = qInstallMessageHandler(&DebugOutput::handle); }
    ~DebugOutput() { qInstallMessageHandler(m_previous); }
    // Static because the handler is a plain function without an object. The list outlives each
    // instance, so clear it before relying on its contents.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType type, QMessageLogContext const&, QString const& text)
    {
        // Messages of other types are dropped while this handler is installed, not passed on to
        // the previous one.
        if (type == QtDebugMsg) {
            lines().append(text);
        }
    }
    QtMessageHandler m_previous = nullptr;
};

// Runs the call on a thread of its own; a call that does not return in time means the sender's lock was left held,
// and the test process ends rather than waiting for ever.
void mustReturn(std::function<void()> call, char const* what)
{
    // The packaged task carries an exception out of the thread into the future, where an uncaught
    // one would end the process.
    std::packaged_task<void()> task(std::move(call));
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(5s) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not return: the sender's lock was left held\n", what);
        std::fflush(stderr);
        // A stuck thread can be neither joined nor destroyed while joinable, so the process leaves
        // without running destructors. Streams need not be flushed by this exit, hence the flush
        // before it.
        std::_Exit(1);
    }
    // Joined before get(), which rethrows what the call threw: unwinding past a joinable thread
    // would terminate the process.
    runner.join();
    done.get();
}

// Each test gets a new journal and sender. The consumers are locals of the test bodies, so they
// are gone before the sender is destroyed.
class SampleSenderTest : public ::testing::Test
{
protected:
    Journal journal;
    SampleSender sender;
    float samples[882 * 2] = {};
};

TEST_F(SampleSenderTest, WithoutConsumersNothingHappensAndTheSizeMayChange)
{
    EXPECT_TRUE(sender.isStreamingEnabled());
    EXPECT_EQ(sender.registeredStealerCount(), 0);
    auto frame = makeFrame();
    sender.sendVideoFrame(frame);
    sender.sendAudioFrame(samples, 882, 20ms);
    // The sender must not hold on to a frame: the test's own pointer is the single owner left.
    EXPECT_EQ(frame.use_count(), 1);
    EXPECT_TRUE(sender.canChangeVideoFrameSize());
}

TEST_F(SampleSenderTest, OffersFramesAndAudioInRegistrationOrder)
{
    RecordingStealer device("device", journal), rtmp("rtmp", journal), recorder("recorder", journal);
    sender.registerStealer(&device);
    sender.registerStealer(&rtmp);
    sender.registerStealer(&recorder);
    EXPECT_EQ(sender.registeredStealerCount(), 3);

    auto frame = makeFrame();
    sender.sendVideoFrame(frame);
    // One consumer is served completely, asked, matched for format and handed the frame, before
    // the next one is asked.
    EXPECT_EQ(journal, (Journal{"device:canVideo", "device:format", "device:video", "rtmp:canVideo", "rtmp:format",
                                "rtmp:video", "recorder:canVideo", "recorder:format", "recorder:video"}));
    // The very frame, not a copy.
    for (auto* stealer : {&device, &rtmp, &recorder}) {
        ASSERT_EQ(stealer->frames.size(), 1u);
        EXPECT_EQ(stealer->frames[0], frame);
    }

    // Cleared so that the next comparison sees the audio calls alone. Audio has no format
    // question, which leaves two entries per consumer.
    journal.clear();
    sender.sendAudioFrame(samples, 882, 1234ms);
    EXPECT_EQ(journal, (Journal{"device:canAudio", "device:audio", "rtmp:canAudio", "rtmp:audio", "recorder:canAudio",
                                "recorder:audio"}));
    for (auto* stealer : {&device, &rtmp, &recorder}) {
        ASSERT_EQ(stealer->audio.size(), 1u);
        // Compares addresses: the caller's buffer is passed through without a copy.
        EXPECT_EQ(stealer->audio[0].samples, samples);
        EXPECT_EQ(stealer->audio[0].frameCount, 882u);
        EXPECT_EQ(stealer->audio[0].timestamp, 1234ms);
    }
}

// A frame offered by its maker is made once, when the first consumer takes one, and never when none does: each
// consumer is asked once, as for a frame made beforehand.
TEST_F(SampleSenderTest, OfferedFrameIsMadeOnlyForAConsumerThatTakesIt)
{
    // One row sets how the two consumers, the switch and the maker behave, then gives the number
    // of maker calls and the exact journal expected.
    struct Case
    {
        char const* name;
        // Which of the two consumers take frames; streaming on or off; whether the maker gives a frame.
        bool firstTakes;
        bool secondTakes;
        bool streaming;
        bool makes;
        int made;
        Journal journal;
    };
    // In the last row the maker runs once, for the first taker, and returns null. That ends the
    // offer: no format is asked and the second consumer is not reached, so the journal stops after
    // one entry.
    Case const cases[] = {
        {"both take",
         true,
         true,
         true,
         true,
         1,
         {"a:canVideo", "a:format", "a:video", "b:canVideo", "b:format", "b:video"}},
        {"only the second takes", false, true, true, true, 1, {"a:canVideo", "b:canVideo", "b:format", "b:video"}},
        {"none takes", false, false, true, true, 0, {"a:canVideo", "b:canVideo"}},
        {"streaming off", true, true, false, true, 0, {}},
        {"no frame made", true, true, true, false, 1, {"a:canVideo"}},
    };
    for (Case const& c : cases) {
        // A log and sender of its own for each row, so nothing carries over from the one before.
        Journal log;
        SampleSender offering;
        RecordingStealer a("a", log), b("b", log);
        a.takesVideo = c.firstTakes;
        b.takesVideo = c.secondTakes;
        offering.registerStealer(&a);
        offering.registerStealer(&b);
        offering.setStreamingEnabled(c.streaming);
        auto const frame = makeFrame();
        int made = 0;
        bool const given = offering.offerVideoFrame([&]() -> std::shared_ptr<ImageSample> {
            ++made;
            return c.makes ? frame : nullptr;
        });
        EXPECT_EQ(made, c.made) << c.name;
        EXPECT_EQ(log, c.journal) << c.name;
        std::size_t const takers = (c.firstTakes ? 1 : 0) + (c.secondTakes ? 1 : 0);
        // Being willing is not enough: with streaming off both consumers would take the frame, so
        // takers is 2, yet nothing is delivered and the expected total is 0.
        bool const delivered = c.streaming && c.makes && takers > 0;
        // The return value says whether a frame reached a consumer, not whether the maker was
        // called.
        EXPECT_EQ(given, delivered) << c.name;
        EXPECT_EQ(a.frames.size() + b.frames.size(), delivered ? takers : 0u) << c.name;
        for (auto const& taken : a.frames)
            EXPECT_EQ(taken, frame) << c.name;
        for (auto const& taken : b.frames)
            EXPECT_EQ(taken, frame) << c.name;
    }
}

TEST_F(SampleSenderTest, ConsumerThatCannotTakeAFrameIsSkippedWithoutItsFormatAsked)
{
    // NV12 does not match the ARGB32 frame sent below, so a format check on the busy consumer
    // would make the send throw.
    RecordingStealer first("first", journal), busy("busy", journal, PixelFormat::NV12), last("last", journal);
    busy.takesVideo = false;
    busy.takesAudio = false;
    sender.registerStealer(&first);
    sender.registerStealer(&busy);
    sender.registerStealer(&last);

    sender.sendVideoFrame(makeFrame());
    EXPECT_EQ(journal, (Journal{"first:canVideo", "first:format", "first:video", "busy:canVideo", "last:canVideo",
                                "last:format", "last:video"}));
    sender.sendAudioFrame(samples, 882, 0ms);
    EXPECT_TRUE(busy.frames.empty());
    EXPECT_TRUE(busy.audio.empty());
    EXPECT_EQ(last.frames.size(), 1u);
    EXPECT_EQ(last.audio.size(), 1u);
}

TEST_F(SampleSenderTest, DisabledStreamingReachesNobodyButSizeQueryStillAsksEveryone)
{
    RecordingStealer a("a", journal), b("b", journal);
    sender.registerStealer(&a);
    sender.registerStealer(&b);
    sender.setStreamingEnabled(false);
    EXPECT_FALSE(sender.isStreamingEnabled());

    // The switch is looked at before the consumers, which is why not even the canVideo and
    // canAudio questions appear.
    sender.sendVideoFrame(makeFrame());
    sender.sendAudioFrame(samples, 882, 0ms);
    EXPECT_TRUE(journal.empty()) << "not even asked";

    EXPECT_TRUE(sender.canChangeVideoFrameSize());
    EXPECT_EQ(journal, (Journal{"a:canResize", "b:canResize"}));

    journal.clear();
    // Switching off kept the registrations, so both consumers get the next frame without being
    // registered again.
    sender.setStreamingEnabled(true);
    sender.sendVideoFrame(makeFrame());
    EXPECT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(b.frames.size(), 1u);
}

TEST_F(SampleSenderTest, SizeQueryStopsAtTheFirstRefusal)
{
    RecordingStealer device("device", journal), recorder("recorder", journal), late("late", journal);
    recorder.allowsResize = false; // a movie recording runs
    sender.registerStealer(&device);
    sender.registerStealer(&recorder);
    sender.registerStealer(&late);

    EXPECT_FALSE(sender.canChangeVideoFrameSize());
    // The third consumer is missing from the journal: one refusal settles the answer.
    EXPECT_EQ(journal, (Journal{"device:canResize", "recorder:canResize"}));

    sender.unregisterStealer(&recorder); // the recording stopped
    EXPECT_TRUE(sender.canChangeVideoFrameSize());
}

// A format the consumer requires, the format of the image sent, and whether the sender lets the
// two meet.
struct FormatCase
{
    PixelFormat required;
    QImage::Format frame;
    bool accepted;
};

class SampleSenderFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(SampleSenderFormat, ArgbGroupCountsAsOneFormatAndNothingIsConverted)
{
    Journal journal;
    SampleSender sender;
    RecordingStealer stealer("s", journal, GetParam().required);
    sender.registerStealer(&stealer);
    auto frame = makeFrame(GetParam().frame);
    if (GetParam().accepted) {
        sender.sendVideoFrame(frame);
        ASSERT_EQ(stealer.frames.size(), 1u);
        EXPECT_EQ(stealer.frames[0], frame);
    } else {
        // The mismatch is reported by an exception before the push, so the consumer ends up with
        // no frame.
        EXPECT_THROW(sender.sendVideoFrame(frame), std::runtime_error);
        EXPECT_TRUE(stealer.frames.empty());
    }
}

// ARGB32, ARGB32_Premultiplied and RGB32 are mixed freely in the accepted rows. RGB888 goes with
// RGB24 and is refused for ARGB32, while NV12 and UYVY refuse an ARGB32 image.
INSTANTIATE_TEST_SUITE_P(Formats, SampleSenderFormat,
                         ::testing::Values(FormatCase{PixelFormat::ARGB32, QImage::Format_ARGB32, true},
                                           FormatCase{PixelFormat::ARGB32, QImage::Format_ARGB32_Premultiplied, true},
                                           FormatCase{PixelFormat::ARGB32, QImage::Format_RGB32, true},
                                           FormatCase{PixelFormat::ARGB32_Premultiplied, QImage::Format_ARGB32, true},
                                           FormatCase{PixelFormat::RGB32, QImage::Format_ARGB32_Premultiplied, true},
                                           FormatCase{PixelFormat::ARGB32, QImage::Format_RGB888, false},
                                           FormatCase{PixelFormat::RGB24, QImage::Format_RGB888, true},
                                           FormatCase{PixelFormat::NV12, QImage::Format_ARGB32, false},
                                           FormatCase{PixelFormat::UYVY, QImage::Format_ARGB32, false}));

TEST_F(SampleSenderTest, RegistrationErrors)
{
    RecordingStealer a("a", journal);
    try {
        sender.registerStealer(nullptr);
        FAIL() << "no error";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "Invalid stealer pointer.");
    }
    // The refused null pointer must not have left an entry in the list.
    EXPECT_EQ(sender.registeredStealerCount(), 0);

    sender.registerStealer(&a);
    try {
        sender.registerStealer(&a);
        FAIL() << "no error";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Stealer has been already registered.");
    }
    EXPECT_EQ(sender.registeredStealerCount(), 1);
    // A duplicate entry would show here as two frames for one send.
    sender.sendVideoFrame(makeFrame());
    EXPECT_EQ(a.frames.size(), 1u) << "one entry, one frame";

    // The write lock went with the error.
    RecordingStealer b("b", journal);
    // Registering needs the write lock, so if the refusal above had kept it, this call would run
    // into the time limit.
    mustReturn([&] { sender.registerStealer(&b); }, "registerStealer after a refused registration");
    EXPECT_EQ(sender.registeredStealerCount(), 2);
}

TEST_F(SampleSenderTest, RemovalKeepsTheOthersInOrder)
{
    RecordingStealer a("a", journal), b("b", journal), c("c", journal), stranger("stranger", journal);
    sender.registerStealer(&a);
    sender.registerStealer(&b);
    sender.registerStealer(&c);

    sender.unregisterStealer(&b);
    EXPECT_EQ(sender.registeredStealerCount(), 2);
    EXPECT_TRUE(sender.isStealerRegistered(&a));
    EXPECT_FALSE(sender.isStealerRegistered(&b));
    EXPECT_TRUE(sender.isStealerRegistered(&c));
    sender.sendVideoFrame(makeFrame());
    // The gap closes without reordering: the third consumer now follows the first directly.
    EXPECT_EQ(journal, (Journal{"a:canVideo", "a:format", "a:video", "c:canVideo", "c:format", "c:video"}));

    // Registered again, it goes to the end.
    sender.registerStealer(&b);
    // Cleared after the new registration, so the audio calls below show the new order alone: a, c,
    // b.
    journal.clear();
    sender.sendAudioFrame(samples, 1, 0ms);
    EXPECT_EQ(journal, (Journal{"a:canAudio", "a:audio", "c:canAudio", "c:audio", "b:canAudio", "b:audio"}));
}

TEST_F(SampleSenderTest, RemovingAnUnknownConsumerOnlyWritesADebugLine)
{
    RecordingStealer a("a", journal), stranger("stranger", journal);
    sender.registerStealer(&a);
    DebugOutput output;
    // The list is shared by the whole process and may still hold lines from earlier.
    DebugOutput::lines().clear();

    sender.unregisterStealer(&stranger);
    sender.unregisterStealer(nullptr);
    // One line for the stranger and one for the null pointer: removal treats both as not found and
    // throws for neither, unlike registration.
    EXPECT_EQ(DebugOutput::lines(), (QStringList{"No sample stealer!", "No sample stealer!"}));
    EXPECT_EQ(sender.registeredStealerCount(), 1);
    EXPECT_TRUE(journal.empty()) << "nobody was asked anything";

    DebugOutput::lines().clear();
    sender.unregisterStealer(&a);
    // A removal that finds its consumer writes nothing.
    EXPECT_TRUE(DebugOutput::lines().isEmpty());
    EXPECT_EQ(sender.registeredStealerCount(), 0);
}

TEST_F(SampleSenderTest, NullInputIsRefused)
{
    RecordingStealer a("a", journal);
    sender.registerStealer(&a);
    EXPECT_THROW(sender.sendVideoFrame(nullptr), std::invalid_argument);
    // Null is refused here because 882 frames are claimed; with a count of zero the same pointer
    // is accepted.
    EXPECT_THROW(sender.sendAudioFrame(nullptr, 882, 0ms), std::invalid_argument);
    sender.sendAudioFrame(nullptr, 0, 0ms); // nothing claimed, nothing to read
    EXPECT_TRUE(a.frames.empty());
    // The empty buffer is still delivered as a call, so the one entry comes from the zero-frame
    // send and the refused one added nothing.
    EXPECT_EQ(a.audio.size(), 1u);
}

// --- how the fan-out is left by an error --------------------------------------------------------------------------

enum class Failure
{
    FormatMismatch,      // the sender's own "Unimplemented frame format"
    ConsumerThrowsVideo, // a consumer's own error passes through unchanged
    ConsumerThrowsAudio,
};

// The name becomes the test's suffix, and the message is the exact text the caller must see in the
// exception.
struct FailureCase
{
    char const* name;
    Failure failure;
    char const* message;
};

class SampleSenderFailure : public ::testing::TestWithParam<FailureCase>
{
};

// The faulty consumer sits between two good ones, which shows where the fan-out stopped. It is
// then removed and the same send repeated, to show that the error left neither a lock nor a broken
// list behind.
TEST_P(SampleSenderFailure, ErrorReachesTheCallerAndTheSenderStaysUsable)
{
    FailureCase const& c = GetParam();
    Journal journal;
    SampleSender sender;
    float samples[4] = {};
    RecordingStealer device("device", journal), faulty("faulty", journal), after("after", journal);
    switch (c.failure) {
    case Failure::FormatMismatch:
        faulty.format = PixelFormat::UYVY; // an encoder whose input is not of the ARGB group
        break;
    case Failure::ConsumerThrowsVideo:
        // The hook runs after the frame is stored, so the faulty consumer does record it. That is
        // why the checks below count just its two neighbours.
        faulty.onVideo = [] { throw std::runtime_error("encoder gone"); };
        break;
    case Failure::ConsumerThrowsAudio:
        faulty.onAudio = [] { throw std::runtime_error("audio queue full"); };
        break;
    }
    sender.registerStealer(&device);
    sender.registerStealer(&faulty);
    sender.registerStealer(&after);

    // Used twice, first to provoke the error and later to show that sending works again.
    auto send = [&] {
        if (c.failure == Failure::ConsumerThrowsAudio) {
            sender.sendAudioFrame(samples, 2, 5ms);
        } else {
            sender.sendVideoFrame(makeFrame());
        }
    };
    try {
        send();
        FAIL() << "no error";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    // The consumers before the faulty one got it, those after did not.
    EXPECT_EQ(device.frames.size() + device.audio.size(), 1u);
    EXPECT_EQ(after.frames.size() + after.audio.size(), 0u);

    // The read lock went with the error: the write lock can be had, on another thread as on this one.
    mustReturn(
        [&] {
            // Three changes in a row each need the write lock, and they end with the faulty
            // consumer removed, ready for the second send.
            sender.unregisterStealer(&faulty);
            sender.registerStealer(&faulty);
            sender.unregisterStealer(&faulty);
        },
        "register/unregister after a failed send");
    // Takes the consumer out and puts it back on this thread, which is the one that saw the
    // exception. Two remain: device and after.
    sender.unregisterStealer(&after);
    sender.registerStealer(&after);
    EXPECT_EQ(sender.registeredStealerCount(), 2);

    send();
    // The first consumer now has one delivery from the failed send and one from this, so 2. The
    // last one was not reached before, so 1.
    EXPECT_EQ(device.frames.size() + device.audio.size(), 2u);
    EXPECT_EQ(after.frames.size() + after.audio.size(), 1u);
    EXPECT_TRUE(sender.canChangeVideoFrameSize());
}

// The last argument names each test after its row. GoogleTest wants such names unique and made of
// letters, digits or underscores, so keep new rows to that.
INSTANTIATE_TEST_SUITE_P(
    Failures, SampleSenderFailure,
    ::testing::Values(FailureCase{"FormatMismatch", Failure::FormatMismatch, "Unimplemented frame format"},
                      FailureCase{"ConsumerThrowsVideo", Failure::ConsumerThrowsVideo, "encoder gone"},
                      FailureCase{"ConsumerThrowsAudio", Failure::ConsumerThrowsAudio, "audio queue full"}),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
