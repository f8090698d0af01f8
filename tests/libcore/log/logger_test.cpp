/*
 * Tests of the logger's visible behaviour: what a wrapper or a direct call sends, how options are
 * merged, how threads are named, and what happens when there is no logger or its client cannot
 * start. A typical test creates a logger in an inner block, logs through the static functions and
 * wrappers, and reads the files back once the block has destroyed the logger. Qt messages are
 * captured during each test, because a failed start is reported there and not in the log. The
 * options and the Qt message handler are shared by the whole process, so the fixture saves and
 * restores both.
 */
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QTextStream>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using test_support::LogRecord;
using test_support::TempFolder;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace {

// Qt calls the message handler on whichever thread emits the message, so appending to the list
// needs a lock.
std::mutex messagesMutex;
std::vector<std::string> messages;

void captureMessage(QtMsgType, QMessageLogContext const&, QString const& message)
{
    std::lock_guard<std::mutex> guard(messagesMutex);
    messages.push_back(message.toStdString());
}

// Every test gets a folder of its own and leaves the shared default options as it found them (a logger
// merges its options into them).
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedConfig_ = P7::Logger::getConfig();
        // The list is a global that outlives the fixture, so messages from an earlier test have to
        // be dropped before capturing starts.
        messages.clear();
        previousHandler_ = qInstallMessageHandler(captureMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler_);
        P7::Logger::getConfig() = savedConfig_;
    }

    P7::Logger::Options options(P7::Logger::Options more = {}) const
    {
        // The folder is set last, so it replaces any "/P7.Dir" the caller passed and the files
        // land where records() looks for them.
        more["/P7.Dir"] = temp_.str();
        return more;
    }
    std::vector<LogRecord> records() const { return test_support::readRecords(temp_.path()); }

    TempFolder temp_;

private:
    P7::Logger::Options savedConfig_;
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace

// The whole map is compared, so an extra key fails as much as a changed value. This holds after
// other tests have run just because their fixture put the options back.
TEST_F(LoggerTest, DefaultOptions)
{
    EXPECT_EQ(P7::Logger::getConfig(),
              (P7::Logger::Options{
                  {"/P7.Files", "10"}, {"/P7.Name", "Vezmora"}, {"/P7.Roll", "10mb"}, {"/P7.Sink", "FileBin"}}));
    EXPECT_STREQ(P7::Logger::_GeneralLogTraceName, "GeneralLog");
}

TEST_F(LoggerTest, WritesRecordsWithLevelModuleThreadPositionAndText)
{
    {
        P7::Logger logger(options());
        P7::Logger::registerThread("UI");
        // The wrapper is a temporary: it lives until the end of the statement, then sends all the
        // streamed pieces as one record.
        P7::LogWrapper(P7::Warning, vz::log::Channel::Camera, 42, "ui/camera.cpp", "open").textStream()
            << "opened " << 5 << ' ' << QString::fromUtf8("Grüße ✓") << " " << 1.5;
        P7::LogWrapper(P7::Info, vz::log::Channel::App).textStream() << "without position";
        P7::Logger::log(P7::Critical, "direct", vz::log::Channel::VirtualCamera, 7, "f.cpp", "fn");
        // An empty text leaves no record, which is why four sends give three records below.
        P7::Logger::log(P7::Critical, "", vz::log::Channel::VirtualCamera, 7, "f.cpp", "fn");
        P7::Logger::unregisterThread();
    }
    ASSERT_EQ(test_support::logFiles(temp_.path(), "Vezmora_").size(), 1u);
    auto const all = records();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].level, "WARNING");
    EXPECT_EQ(all[0].module, "camera");
    EXPECT_EQ(all[0].thread, "UI");
    EXPECT_EQ(all[0].position, "ui/camera.cpp:42");
    EXPECT_EQ(all[0].function, "open");
    EXPECT_EQ(all[0].text, "opened 5 Grüße ✓ 1.5") << "one record, in UTF-8";

    EXPECT_EQ(all[1].module, "app");
    EXPECT_EQ(all[1].position, "");
    EXPECT_EQ(all[1].function, "");
    EXPECT_EQ(all[1].text, "without position");

    EXPECT_EQ(all[2].level, "CRITICAL");
    EXPECT_EQ(all[2].module, "virtual-camera");
    EXPECT_EQ(all[2].text, "direct");
}

TEST_F(LoggerTest, WrapperSendsWhatWasStreamedSinceTheLastSend)
{
    {
        P7::Logger logger(options());
        {
            // A wrapper whose stream is never used sends nothing when it is destroyed, and neither
            // does the next one, which streams an empty string.
            P7::LogWrapper untouched(P7::Error, vz::log::Channel::WebApi, 1, "a.cpp", "f");
        }
        P7::LogWrapper(P7::Error, vz::log::Channel::WebApi, 2, "a.cpp", "f").textStream() << "";
        {
            P7::LogWrapper wrapper(P7::Debug, vz::log::Channel::Streaming, 10, "rtmp.cpp", "connect");
            wrapper.textStream() << "first part";
            wrapper.flush();
            // Nothing was streamed since the first flush, so this one must not add an empty record
            // or repeat "first part".
            wrapper.flush();
            wrapper.textStream() << "second part";
        }
        {
            P7::LogWrapper wrapper(P7::Debug, vz::log::Channel::Streaming, 11, "rtmp.cpp", "connect");
            wrapper.textStream() << "flushed only";
            // The destructor finds nothing new after this flush, so the block yields one record,
            // not two.
            wrapper.flush();
        }
    }
    auto const all = records();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "first part");
    EXPECT_EQ(all[0].position, "") << "a flushed record has no source position";
    EXPECT_EQ(all[0].function, "");
    EXPECT_EQ(all[0].module, "streaming");
    EXPECT_EQ(all[1].text, "second part");
    EXPECT_EQ(all[1].position, "rtmp.cpp:10");
    EXPECT_EQ(all[1].function, "connect");
    EXPECT_EQ(all[2].text, "flushed only");
}

TEST_F(LoggerTest, HandsEveryLevelOnUnchanged)
{
    {
        P7::Logger logger(options());
        // Starts at the lowest level, so a default threshold that dropped Trace or Debug would
        // show up as missing entries.
        for (P7::TraceLevel level : {P7::Trace, P7::Debug, P7::Info, P7::Warning, P7::Error, P7::Critical})
            P7::LogWrapper(level, vz::log::Channel::WebApi).textStream() << "level";
    }
    std::vector<std::string> levels;
    for (auto const& record : records())
        levels.push_back(record.level);
    EXPECT_THAT(levels, ElementsAre("TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL"));
}

TEST_F(LoggerTest, OptionsGivenToTheLoggerWinOverTheDefaults)
{
    {
        // 100 records do not fit into two files of 1 KB, so older files have to go. The checks
        // below therefore ask for the newest record and not for the first.
        P7::Logger logger(options({{"/P7.Name", "Custom"}, {"/P7.Roll", "1kb"}, {"/P7.Files", "2"}}));
        for (int i = 0; i < 100; ++i)
            P7::LogWrapper(P7::Info, vz::log::Channel::Camera).textStream() << "record " << i;
    }
    EXPECT_EQ(P7::Logger::getConfig()["/P7.Name"], "Custom");
    // Not passed to this logger: a merge keeps the defaults it was not given, where a replacement
    // would lose them.
    EXPECT_EQ(P7::Logger::getConfig()["/P7.Sink"], "FileBin");
    EXPECT_TRUE(test_support::logFiles(temp_.path(), "Vezmora").empty());
    auto const files = test_support::logFiles(temp_.path(), "Custom_");
    ASSERT_EQ(files.size(), 2u);
    for (auto const& file : files)
        EXPECT_LE(fs::file_size(file), 1024u);
    auto const all = records();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().text, "record 99");
}

TEST_F(LoggerTest, DropsRecordsBeforeTheLoggerExistsAndAfterItIsGone)
{
    // With no logger yet, these static calls must have no effect: the text is not kept for later,
    // and the name "early" must not turn up on the record written in time.
    P7::LogWrapper(P7::Info, vz::log::Channel::Camera, 1, "a.cpp", "f").textStream() << "too early";
    P7::Logger::registerThread("early");
    P7::Logger::unregisterThread();
    {
        P7::Logger logger(options());
        P7::LogWrapper(P7::Info, vz::log::Channel::Camera).textStream() << "in time";
    }
    P7::LogWrapper(P7::Info, vz::log::Channel::Camera).textStream() << "too late";
    P7::Logger::registerThread("late");

    auto const all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, "in time");
    EXPECT_NE(all[0].thread, "early");
    // Records are dropped silently when there is no logger; no Qt message is printed for them.
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoggerTest, AFailedClientPrintsOneErrorLineAndLoggingGoesOn)
{
    // A regular file stands where the log folder needs a parent directory, so the folder cannot be
    // created and the client fails to start.
    std::ofstream(temp_.path() / "afile") << "in the way";
    fs::path const folder = temp_.path() / "afile" / "logs";
    {
        // The options are passed directly, since options() would replace this folder with the
        // usable one.
        P7::Logger logger({{"/P7.Dir", folder.string()}});
        P7::Logger::registerThread("UI");
        for (int i = 0; i < 1000; ++i)
            P7::LogWrapper(P7::Error, vz::log::Channel::Camera, 3, "a.cpp", "f").textStream() << "dropped " << i;
        P7::Logger::unregisterThread();
    }
    // One line in total, although 1000 records were dropped: the failure is reported for the
    // logger, not for each record.
    EXPECT_THAT(messages, ElementsAre("Error P7::Logger _GeneralLogClient initialization"));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(LoggerTest, NamesThreadsUntilTheyUnregister)
{
    {
        P7::Logger logger(options());
        // The thread is joined before the main thread logs, which fixes the order of the three
        // records checked by index below.
        std::thread([] {
            P7::Logger::registerThread("Video Core");
            P7::LogWrapper(P7::Info, vz::log::Channel::Video).textStream() << "named";
            P7::Logger::unregisterThread();
            P7::LogWrapper(P7::Info, vz::log::Channel::Video).textStream() << "unnamed";
        }).join();
        P7::Logger::registerThread("UI");
        P7::LogWrapper(P7::Info, vz::log::Channel::Video).textStream() << "ui";
    }
    auto const all = records();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].thread, "Video Core");
    EXPECT_THAT(all[1].thread, ::testing::MatchesRegex("[0-9]+"));
    // gettid() runs on the main thread here, while the record came from the joined one, so the
    // number written must differ from it.
    EXPECT_NE(all[1].thread, std::to_string(::gettid()));
    EXPECT_EQ(all[2].thread, "UI");
}

TEST_F(LoggerTest, EachChannelIsWrittenUnderASpellingOfItsOwn)
{
    {
        P7::Logger logger(options());
        for (vz::log::Channel channel : vz::log::allChannels)
            P7::LogWrapper(P7::Info, channel).textStream() << "channel " << static_cast<int>(channel);
    }
    auto const all = records();
    ASSERT_EQ(all.size(), vz::log::allChannels.size());
    std::set<std::string> spellings;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string const expected = vz::log::channelName(vz::log::allChannels[i]);
        // Also ties the order of allChannels to the enum values: the text holds the channel's
        // number, which must equal its index, so the third entry has to have the value 2.
        EXPECT_EQ(all[i].text, "channel " + std::to_string(i));
        EXPECT_EQ(all[i].module, expected);
        // One search finds one area: lower-case words joined by '-', and no two channels alike; the failed command
        // buffers keep the name they have always had.
        EXPECT_THAT(expected, ::testing::MatchesRegex("[a-z]+(-[a-z]+)*|metal_commands")) << i;
        // insert() reports false in second when the spelling is already in the set, which means an
        // earlier channel uses it.
        EXPECT_TRUE(spellings.insert(expected).second) << expected << " is the spelling of two channels";
    }
}
