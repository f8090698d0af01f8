/*
 * Tests the logging client from outside: they build an argument string, make a client and a trace,
 * write records, then read the files back and compare them field by field. Nearly every test works
 * in a temporary folder of its own, so the files found there come from that test alone. Records
 * may wait in memory, so a test closes the log, flushes it or waits for the records before it
 * reads. The option parser is also tested directly, and the later tests cover buffering, rolling
 * by size and the removal of old files.
 */
#include "platform/log/log_client.h"
#include "platform/log/log_options.h"
#include "platform/log/p7.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace platform::log;
using test_support::LogRecord;
using test_support::TempFolder;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// The folder item is quoted as a whole, so a path with spaces stays one item. What is passed as
// more goes in as it stands, after a space, and needs its own quotes where a value has spaces.
std::string arguments(std::string const& folder, std::string const& more = "")
{
    return "\"/P7.Dir=" + folder + "\" \"/P7.Name=Test\" " + more;
}

// A client and a trace on it, released at the end of the scope (which writes out what is buffered).
struct Log
{
    explicit Log(std::string const& args)
    {
        std::string error;
        client = P7_Create_Client(args.c_str(), &error);
        // A throwing constructor means the destructor never runs, which leaks nothing here because
        // there is no client to release yet.
        if (!client)
            throw std::runtime_error("no client: " + error);
        trace = P7_Create_Trace(client, "TestTrace");
    }
    ~Log() { close(); }
    // Can be called more than once: the pointers are nulled after the release, so a test may close
    // early to read the files and the destructor then finds nothing to do.
    void close()
    {
        if (trace)
            trace->release();
        if (client)
            client->release();
        trace = nullptr;
        client = nullptr;
    }

    IClient* client = nullptr;
    ITrace* trace = nullptr;
};

// The text goes through "%s", so a percent sign in it is not taken for a format. A failed
// ASSERT_TRUE returns from this helper only; the calling test is marked as failed but runs on.
void write(ITrace* trace, std::string const& text, Level level = Level::Info, ModuleId module = NoModule)
{
    ASSERT_TRUE(trace->trace(0, level, module, 0, nullptr, nullptr, "%s", text.c_str()));
}

// The kernel's id of the calling thread, which a record carries in its thread field when the
// thread has no registered name. It must be called on the thread that wrote the record.
std::string threadId()
{
    return std::to_string(::gettid());
}

} // namespace

TEST(LogOptions, ParsesSizes)
{
    // The last two texts overflow in different ways: 99999999999999999999 does not fit 64 bits
    // even as a plain number, while 17179869184 does, but it is 2^34 and times 2^30 gives 2^64,
    // one more than the largest value. Zero is a valid size here; it is the roll option that
    // refuses it.
    struct Case
    {
        char const* text;
        std::optional<std::uint64_t> bytes;
    } const cases[] = {
        {"10mb", 10ull << 20},
        {"512kb", 512ull << 10},
        {"1000b", 1000},
        {"10MB", 10ull << 20},
        {"7Kb", 7ull << 10},
        {"2gb", 2ull << 30},
        {"0b", 0},
        {"", std::nullopt},
        {"mb", std::nullopt},
        {"10", std::nullopt},
        {"10 mb", std::nullopt},
        {"-1mb", std::nullopt},
        {"1.5mb", std::nullopt},
        {"10tb", std::nullopt},
        {"mb10", std::nullopt},
        {"99999999999999999999b", std::nullopt},
        {"17179869184gb", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(parseSize(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(LogOptions, ReadsTheArgumentString)
{
    ClientOptions const defaults = parseClientArguments("");
    EXPECT_EQ(defaults.folder, ".");
    EXPECT_EQ(defaults.name, "log");
    EXPECT_EQ(defaults.rollBytes, 10u << 20);
    EXPECT_EQ(defaults.maxFiles, 10);

    // The shape the logging front end builds: quoted items in option order, a space after each.
    ClientOptions const options = parseClientArguments("\"/P7.Dir=/tmp/a folder\" \"/P7.Files=3\" \"/P7.Name=Vezmora\" "
                                                       "\"/P7.Roll=1kb\" \"/P7.Sink=FileBin\" \"/P7.Verb=0\" ");
    EXPECT_EQ(options.folder, "/tmp/a folder");
    EXPECT_EQ(options.maxFiles, 3);
    EXPECT_EQ(options.name, "Vezmora");
    EXPECT_EQ(options.rollBytes, 1024u);

    // Items need no quotes when they hold no spaces, a tab separates as well as a space, leading
    // blanks are skipped, and the sink's name is accepted in lower case. The flush delay is in
    // milliseconds.
    ClientOptions const bare = parseClientArguments("  /P7.Name=bare\t/P7.Flush=250 /P7.Sink=filebin");
    EXPECT_EQ(bare.name, "bare");
    EXPECT_EQ(bare.flushDelay, std::chrono::milliseconds(250));
}

TEST(LogOptions, RefusesMalformedArgumentsWithoutCreatingAnything)
{
    TempFolder temp;
    // A subfolder that does not exist yet, so that finding it at the end would show that a refused
    // client had already touched the disk.
    std::string const folder = (temp.path() / "logs").string();
    // The reason is a piece of text the error must contain, so that the message points at the
    // offending item. In the first case the folder's closing quote is missing: the quote meant to
    // open the roll item closes the folder item instead, and the complaint is about /P7.Roll,
    // which follows that quote with no space between.
    struct Case
    {
        std::string args;
        char const* reason;
    } const cases[] = {
        {"\"/P7.Dir=" + folder + " \"/P7.Roll=1kb\"", "/P7.Roll"},
        {"\"/P7.Dir=" + folder + "\" \"/P7.Roll=1kb", "unterminated quote"},
        {"\"/P7.Dir=" + folder + "\" P7.Files=3", "P7.Files=3"},
        {"\"/P7.Dir=" + folder + "\" /P7.Files", "/P7.Files"},
        {"\"/P7.Dir=" + folder + "\" /P7.Roll=abc", "/P7.Roll"},
        {"\"/P7.Dir=" + folder + "\" /P7.Roll=0kb", "/P7.Roll"},
        {"\"/P7.Dir=" + folder + "\" /P7.Files=0", "/P7.Files"},
        {"\"/P7.Dir=" + folder + "\" /P7.Files=ten", "/P7.Files"},
        {"\"/P7.Dir=" + folder + "\" /P7.Sink=Console", "/P7.Sink"},
        {"\"/P7.Dir=" + folder + "\" /P7.Name=a/b", "/P7.Name"},
        {"\"/P7.Dir=" + folder + "\" /P7.Flush=0", "/P7.Flush"},
        {"\"/P7.Dir=\"", "/P7.Dir"},
    };
    for (auto const& c : cases) {
        std::string error;
        IClient* const client = P7_Create_Client(c.args.c_str(), &error);
        EXPECT_EQ(client, nullptr) << c.args;
        if (client)
            client->release();
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.args;
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(P7Client, IsNullWhenTheFolderCannotBeMade)
{
    TempFolder temp;
    // A plain file where a parent folder is needed makes creation fail whatever the rights of the
    // user running the test.
    std::ofstream(temp.path() / "afile") << "in the way";
    std::string const folder = (temp.path() / "afile" / "logs").string();

    std::string error;
    EXPECT_EQ(P7_Create_Client(arguments(folder).c_str(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr(folder));
    // The error argument may be left out, and a null client gives a null trace instead of a crash.
    EXPECT_EQ(P7_Create_Client(arguments(folder).c_str()), nullptr);
    EXPECT_EQ(P7_Create_Trace(nullptr, "x"), nullptr);
}

TEST(P7Client, MakesMissingFoldersAndUniqueSortableFileNames)
{
    TempFolder temp;
    fs::path const folder = temp.path() / "a" / "b";
    // Held by pointer because a copied Log would release the same client and trace twice. All five
    // stay open until the last is made, so clients started in quick succession must still get
    // different names.
    std::vector<Log*> logs;
    for (int i = 0; i < 5; ++i) {
        logs.push_back(new Log(arguments(folder.string(), "/P7.Files=100")));
        write(logs.back()->trace, "client " + std::to_string(i));
    }
    for (Log* log : logs)
        delete log;

    auto const files = test_support::logFiles(folder);
    ASSERT_EQ(files.size(), 5u);
    std::regex const shape(R"(Test_\d{8}-\d{6}-\d{3}\.log)");
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(std::regex_match(files[i].filename().string(), shape)) << files[i];
        auto const records = test_support::parseRecords(test_support::readFile(files[i]));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "client " + std::to_string(i)) << "names sort in the order of creation";
    }
}

TEST(P7Trace, WritesEveryFieldOfARecord)
{
    TempFolder temp;
    // Longer than the client's whole buffer, so this record cannot pass through it in one piece;
    // the short record written after it shows that the order holds.
    std::string const huge(FileClient::bufferCapacity + 1000, 'h');
    {
        Log log(arguments(temp.str()));
        ModuleId camera = NoModule;
        ASSERT_TRUE(log.trace->registerModule("camera", &camera));
        // Written before the thread has a name, so its thread field must be the numeric id.
        ASSERT_TRUE(log.trace->trace(0, Level::Info, NoModule, 0, nullptr, nullptr, "unnamed"));
        ASSERT_TRUE(log.trace->registerThread("UI"));
        ASSERT_TRUE(log.trace->trace(7, Level::Warning, camera, 42, "src/camera.cpp", "open", "%s %d", "opened", 3));
        ASSERT_TRUE(log.trace->trace(0, Level::Error, NoModule, 9, nullptr, "f", "line only"));
        // The space after \x01 matters: d is a hexadecimal digit, and without the space the
        // compiler would read \x01d as a single character.
        ASSERT_TRUE(log.trace->trace(0, Level::Info, NoModule, 0, nullptr, nullptr, "%s", "a\nb\tc\x01 d\r"));
        std::string const long_(5000, 'x');
        write(log.trace, long_);
        write(log.trace, huge);
        write(log.trace, "after huge");
    }

    auto const records = test_support::readRecords(temp.path());
    // Seven calls to trace, seven records: registering a module or a thread writes nothing to the
    // log.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0].thread, threadId());
    EXPECT_EQ(records[0].module, "");
    EXPECT_EQ(records[0].position, "");
    EXPECT_EQ(records[0].function, "");
    EXPECT_EQ(records[0].text, "unnamed");
    EXPECT_TRUE(std::regex_match(records[0].time, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")))
        << records[0].time;

    EXPECT_EQ(records[1].level, "WARNING");
    EXPECT_EQ(records[1].thread, "UI");
    EXPECT_EQ(records[1].module, "camera");
    EXPECT_EQ(records[1].position, "src/camera.cpp:42");
    EXPECT_EQ(records[1].function, "open");
    EXPECT_EQ(records[1].text, "opened 3");

    // A line number without a file name still gives a position, with nothing before the colon;
    // with neither, as in the first record, the position is empty.
    EXPECT_EQ(records[2].position, ":9");
    // Newline, carriage return and the control character come out as visible escapes, while the
    // tab is kept as it is.
    EXPECT_EQ(records[3].text, "a\\nb\tc\\x01 d\\r") << "one line per record";
    EXPECT_EQ(records[4].text, std::string(5000, 'x'));
    EXPECT_EQ(records[5].text, huge);
    EXPECT_EQ(records[6].text, "after huge");
}

TEST(P7Trace, NamesLevelsAsTheyAre)
{
    TempFolder temp;
    {
        Log log(arguments(temp.str()));
        // Levels 0 to 5 have names; 6 lies past the last one and must come out as its number
        // rather than be dropped or misnamed.
        for (int level = 0; level <= 6; ++level)
            write(log.trace, "level", static_cast<Level>(level));
    }
    std::vector<std::string> levels;
    for (auto const& record : test_support::readRecords(temp.path()))
        levels.push_back(record.level);
    EXPECT_THAT(levels, ::testing::ElementsAre("TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL", "6"));
}

TEST(P7Trace, KeepsModuleHandlesAndThreadNamesApart)
{
    TempFolder temp;
    {
        Log log(arguments(temp.str()));
        ModuleId a = NoModule, b = NoModule, again = NoModule;
        ASSERT_TRUE(log.trace->registerModule("a", &a));
        ASSERT_TRUE(log.trace->registerModule("b", &b));
        // Registering a name again gives back the handle it already has, so callers need not
        // remember whether a module was registered. An empty name is refused.
        ASSERT_TRUE(log.trace->registerModule("a", &again));
        EXPECT_NE(a, NoModule);
        EXPECT_NE(a, b);
        EXPECT_EQ(a, again);
        EXPECT_FALSE(log.trace->registerModule("", &again));

        ASSERT_TRUE(log.trace->registerThread("main"));
        // Joined before the main thread writes again, which fixes the order of the records
        // compared below. The names given in here belong to the worker alone: the main thread is
        // still "main" afterwards.
        std::thread([&] {
            log.trace->registerThread("worker");
            write(log.trace, "from worker", Level::Info, b);
            log.trace->registerThread("worker renamed");
            write(log.trace, "renamed");
        }).join();
        write(log.trace, "from main", Level::Info, a);
        EXPECT_TRUE(log.trace->unregisterThread());
        // The name is already gone, so there is nothing to remove and the call reports false.
        // Records from this thread fall back to its numeric id.
        EXPECT_FALSE(log.trace->unregisterThread());
        write(log.trace, "unregistered");
    }
    auto const records = test_support::readRecords(temp.path());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].thread + "/" + records[0].module, "worker/b");
    EXPECT_EQ(records[1].thread, "worker renamed");
    EXPECT_EQ(records[2].thread + "/" + records[2].module, "main/a");
    EXPECT_EQ(records[3].thread, threadId());
}

TEST(P7Trace, IsFoundByItsSharedNameWhileItLives)
{
    TempFolder temp;
    std::string error;
    IClient* const client = P7_Create_Client(arguments(temp.str()).c_str(), &error);
    ASSERT_NE(client, nullptr) << error;
    ITrace* const trace = P7_Create_Trace(client, "first");
    ITrace* const other = P7_Create_Trace(client, "second");
    ASSERT_TRUE(trace && other);

    EXPECT_EQ(P7_Get_Shared_Trace("SharedByTest"), nullptr);
    // Sharing again under the same name succeeds, but a trace cannot take a second name, and a
    // name in use cannot go to another trace.
    EXPECT_TRUE(trace->share("SharedByTest"));
    EXPECT_TRUE(trace->share("SharedByTest"));
    EXPECT_FALSE(trace->share("AnotherName"));
    EXPECT_FALSE(other->share("SharedByTest"));
    EXPECT_FALSE(other->share(""));

    // A look-up hands out the same trace with a reference of its own, which the finder must
    // release. That reference alone keeps the trace alive once the creator's is released below.
    ITrace* const found = P7_Get_Shared_Trace("SharedByTest");
    EXPECT_EQ(found, trace);
    // The trace keeps its client: records still land after the creator let go of the client.
    client->release();
    trace->release();
    ASSERT_NE(found, nullptr);
    write(found, "through the shared reference");
    found->release();
    EXPECT_EQ(P7_Get_Shared_Trace("SharedByTest"), nullptr);

    // The name is free again once its trace is gone.
    EXPECT_TRUE(other->share("SharedByTest"));
    write(other, "second trace");
    // The last reference to anything on this client, so the release also writes out what is
    // buffered and the files can be read.
    other->release();
    EXPECT_EQ(P7_Get_Shared_Trace("SharedByTest"), nullptr);

    auto const records = test_support::readRecords(temp.path());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "through the shared reference");
    EXPECT_EQ(records[1].text, "second trace");
}

TEST(P7Buffering, HoldsRecordsUntilAFlush)
{
    TempFolder temp;
    // The delay is ten minutes, so the timed flush cannot come during the test and only the
    // explicit flushes and the close write.
    Log log(arguments(temp.str(), "/P7.Flush=600000"));
    write(log.trace, "one");
    auto const files = test_support::logFiles(temp.path());
    ASSERT_EQ(files.size(), 1u);
    // The file is there from the start, before anything is written to it.
    EXPECT_EQ(fs::file_size(files[0]), 0u) << "the record waits in memory";

    P7_Exceptional_Flush();
    EXPECT_EQ(test_support::countText(test_support::readRecords(temp.path()), "one"), 1u);
    // A second flush with nothing new in between; had it written "one" again, the count of two
    // records below would fail.
    P7_Exceptional_Flush();

    write(log.trace, "two");
    log.close();
    auto const records = test_support::readRecords(temp.path());
    ASSERT_EQ(records.size(), 2u) << "nothing is written twice";
    EXPECT_EQ(records[1].text, "two");
}

TEST(P7Buffering, WritesOutShortlyOnItsOwn)
{
    TempFolder temp;
    Log log(arguments(temp.str(), "/P7.Flush=20"));
    write(log.trace, "soon");
    // The log is still open, so the record can only have come through the timed flush, not through
    // closing. The last argument has the reader wait for one record.
    EXPECT_EQ(test_support::countText(test_support::readRecords(temp.path(), "", 1), "soon"), 1u);
}

// More than the buffer holds, with the flush far off: a full buffer goes to the flusher at once, a record larger
// than the whole buffer goes whole, and everything lands once, in the order it was made.
TEST(P7Buffering, PassesAFullBufferAndAnOversizedRecordOnInOrder)
{
    TempFolder temp;
    Log log(arguments(temp.str(), "/P7.Flush=600000"));
    std::string const line(1000, 'a');
    std::string const huge(300 * 1024, 'h');
    std::vector<std::string> made;
    // About 1 MB in all, well under the default roll size of 10 MB, so no roll interferes. The
    // oversized record sits in the middle, with ordinary ones waiting before it and more
    // following.
    for (int i = 0; i < 700; ++i) {
        made.push_back(std::to_string(i) + " " + (i == 350 ? huge : line));
        write(log.trace, made.back());
    }
    // Waiting for the first full buffer to be written, not for the far-off flush.
    EXPECT_GE(test_support::readRecords(temp.path(), "", 200).size(), 200u);
    log.close();
    auto const records = test_support::readRecords(temp.path());
    ASSERT_EQ(records.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(records[i].text, made[i]) << i;
}

// The roll size appears twice, as the option's text and as the number of bytes it must mean, so
// the expected limits do not depend on the parser under test.
struct RollCase
{
    char const* roll;
    std::uintmax_t rollBytes;
    int files;
};

class P7Rolling : public ::testing::TestWithParam<RollCase>
{
};

TEST_P(P7Rolling, RollsAtTheSizeAndKeepsTheNewestFiles)
{
    RollCase const& c = GetParam();
    TempFolder temp;
    int const count = 300;
    {
        Log log(arguments(temp.str(), std::string("/P7.Roll=") + c.roll + " /P7.Files=" + std::to_string(c.files)));
        for (int i = 0; i < count; ++i)
            write(log.trace, "record " + std::to_string(i) + " " + std::string(40, 'r'));
    }

    auto const files = test_support::logFiles(temp.path());
    ASSERT_FALSE(files.empty());
    EXPECT_LE(files.size(), static_cast<std::size_t>(c.files));
    std::uintmax_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto const size = fs::file_size(files[i]);
        EXPECT_LE(size, c.rollBytes) << files[i];
        // Only the newest file may stop short of what one more record would pass.
        if (i + 1 < files.size()) {
            // The 100 stands for the longest line a record may take here, its text being at most
            // 51 characters. A finished file with more room than that was rolled too early.
            EXPECT_GT(size + 100, c.rollBytes) << files[i];
        }
        total += size;
    }

    // What is kept is the newest part of the log, whole records in order.
    auto const records = test_support::readRecords(temp.path());
    ASSERT_FALSE(records.empty());
    // Only the oldest records may be missing. If 20 are left, first is 280 and they must be
    // exactly 280 to 299, with no gap where two files meet.
    int const first = count - static_cast<int>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i].text,
                  "record " + std::to_string(first + static_cast<int>(i)) + " " + std::string(40, 'r'));
    // Holds when more than one whole file's worth of the allowance is unused, as with 1000 files
    // of 2 KB, and then no record may have been deleted. With a single file it can never hold,
    // because the total is not negative.
    if (static_cast<std::size_t>(c.files) * c.rollBytes > total + c.rollBytes) {
        EXPECT_EQ(first, 0) << "nothing goes while there is room for more files";
    }
}

// The cases run from a single file, where each roll has to delete the one just finished, to so
// many files that none is ever deleted.
INSTANTIATE_TEST_SUITE_P(Sizes, P7Rolling,
                         ::testing::Values(RollCase{"1kb", 1024, 3}, RollCase{"1000b", 1000, 1},
                                           RollCase{"2KB", 2048, 1000}));

TEST(P7RollingFiles, GivesARecordLargerThanTheRollSizeAFileOfItsOwn)
{
    TempFolder temp;
    std::string const big(3000, 'B');
    {
        Log log(arguments(temp.str(), "/P7.Roll=1kb /P7.Files=10"));
        write(log.trace, "small before");
        write(log.trace, big);
        write(log.trace, "small after");
    }
    auto const files = test_support::logFiles(temp.path());
    // The big record can neither join the small one before it nor be split, and the file holding
    // it is already past 1 KB, so the next record starts a third.
    ASSERT_EQ(files.size(), 3u);
    auto const middle = test_support::parseRecords(test_support::readFile(files[1]));
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0].text, big);
}

TEST(P7RollingFiles, CountsFilesOfEarlierRunsAndLeavesOtherFilesAlone)
{
    TempFolder temp;
    auto const make = [&](std::string const& name, int ageSeconds) {
        fs::path const path = temp.path() / name;
        // The stream is a temporary, closed at the end of this statement, so the write time set
        // next is not changed by a late write.
        std::ofstream(path) << "old\n";
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
        return path;
    };
    std::vector<fs::path> earlier;
    // Names and write times agree on the order: the first file is the oldest at 1000 seconds, the
    // last is 996 seconds old.
    for (int i = 0; i < 5; ++i)
        earlier.push_back(make("Test_20200101-00000" + std::to_string(i) + "-000.log", 1000 - i));
    // Each differs from the client's own file names in one way: no common part at all, no date,
    // another client's name, or an extra ending. They are older than the earlier logs, so a
    // removal that went by age alone would take them first.
    std::vector<fs::path> others = {make("notes.txt", 5000), make("Test_old.log", 5000),
                                    make("Other_20200101-000000-000.log", 5000),
                                    make("Test_20200101-000000-000.log.bak", 5000)};
    {
        Log log(arguments(temp.str(), "/P7.Files=3"));
        write(log.trace, "new run");
    }
    // The limit of three includes the new run's file: five earlier files and a new one make six,
    // so the three oldest go and two of the earlier ones stay.
    EXPECT_FALSE(fs::exists(earlier[0]));
    EXPECT_FALSE(fs::exists(earlier[1]));
    EXPECT_FALSE(fs::exists(earlier[2]));
    EXPECT_TRUE(fs::exists(earlier[3]));
    EXPECT_TRUE(fs::exists(earlier[4]));
    for (auto const& other : others)
        EXPECT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(test_support::countText(test_support::readRecords(temp.path(), "Test_2"), "new run"), 1u);
}
