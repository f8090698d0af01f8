// The transport binding over plug-ins of the test's own: a missing file, a plug-in without one entry point, and
// the whole one, through the process-wide transport functions.

#include "libcore/media/p2p/channel/api.h"
#include "libcore/media/p2p/channel/transport.h"

#include "tests/support/log_capture.h"
#include "tests/support/qt_messages.h"
#include "tests/support/temp_folder.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace transport = core::media::p2p::channel::transport;
using core::media::p2p::channel::API;
using test_support::LogRecord;

namespace {

// The layout of the stub plug-in's counts.
struct StubCounts
{
    // Must mirror the plug-in's Counts field for field: countsOf casts the pointer, so the
    // compiler can't notice a difference.
    std::atomic<int> initialized;
    std::atomic<int> deinitialized;
    std::atomic<int> deleted;
};

// Opens the plug-in through a handle of its own and returns a pointer into its static data, or
// null if the file or the name can't be found. The handle is never unloaded, so the counts stay
// readable, and keep their values, after the transport has let go of the plug-in.
StubCounts* countsOf(char const* path)
{
    static std::vector<QLibrary*> kept;
    auto* library = new QLibrary(QString::fromUtf8(path));
    kept.push_back(library);
    auto const counts = reinterpret_cast<StubCounts* (*)()>(library->resolve("vz_stub_counts"));
    return counts ? counts() : nullptr;
}

// Matches by substring and keeps one entry per matching record, so the size of the result tells
// how often a line was logged.
std::vector<std::string> textsContaining(std::vector<LogRecord> const& records, std::string const& part)
{
    std::vector<std::string> texts;
    for (auto const& record : records)
        if (record.text.find(part) != std::string::npos)
            texts.push_back(record.text);
    return texts;
}

// Each test starts and ends with no API, loading from a path of its own.
class TransportBinding : public ::testing::Test
{
protected:
    // The transport is process-wide, so an API or a path left behind would reach the next test.
    void TearDown() override
    {
        transport::deinitialize();
        transport::setPluginPath({});
    }
};

PocketStageChannelConfig phoneConfig()
{
    return PocketStageChannelConfig{PocketStageChannelModePhoneLink, 15, 1, 0, 1, 0};
}

} // namespace

TEST_F(TransportBinding, MissingFileLogsItsPathOnceAndEveryCallGivesItsDefault)
{
    test_support::TempFolder folder;
    // Nothing creates this file in the new folder, so loading must fail.
    std::string const path = folder.str() + "/libvezmora-p2p.so";
    transport::setPluginPath(QString::fromStdString(path));
    PocketStageChannelContext context{-1, nullptr};
    PocketStageChannelConfig config = phoneConfig();

    // The getLocalSDP complaint is looked for among Qt's debug messages and the other lines among
    // the log records, hence two captures.
    test_support::QtMessages debug(QtDebugMsg);
    // Starts non-null so that the null checks below prove the returned value replaced it.
    PocketStageSessionDescription local{"x", "y"};
    auto const records = test_support::recordsLoggedBy([&] {
        EXPECT_FALSE(transport::needICEServers());
        EXPECT_FALSE(transport::addChannel(&context, &config));
        EXPECT_FALSE(transport::addChannel(&context, PocketStageChannelModePhoneLink, 0));
        // The default is 1, where the stub would answer 0, so the result shows which of them
        // replied.
        EXPECT_EQ(transport::setRemoteSDP(&context, {"answer", "v=0\r\n"}), 1);
        local = transport::getLocalSDP(&context);
        PocketStageICECandidate candidate{"0", 0, "candidate:1 1 UDP 1 10.0.0.1 9 typ host"};
        EXPECT_FALSE(transport::setRemoteICECandidate(&context, &candidate));
        EXPECT_TRUE(transport::removeChannel(&context));
    });

    EXPECT_EQ(local.type, nullptr);
    EXPECT_EQ(local.sdp, nullptr);
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("Error: unable to get _getLocalSDPFunc")));
    auto const failures = textsContaining(records, "Failure to load ");
    // Stops the test here on a wrong count, because failures[0] is read next.
    ASSERT_EQ(failures.size(), 1u);
    // rfind with position 0 is a prefix test: more text may follow the path.
    EXPECT_EQ(failures[0].rfind("Failure to load " + path, 0), 0u) << failures[0];
    // Seven calls were made but one load is logged, so a failed attempt is remembered and not
    // repeated by each call.
    EXPECT_EQ(textsContaining(records, "Loading p2p from: ").size(), 1u);
    EXPECT_EQ(textsContaining(records, "P2P channel's API failed initialization").size(), 1u);
    EXPECT_TRUE(textsContaining(records, "Initialize Pocket Stage Factory").empty());
}

// A plug-in with a hole is unloaded again: every call gives its default, and only the first missing name is logged.
TEST_F(TransportBinding, PluginWithoutOneEntryPointIsRefusedWhole)
{
    struct Case
    {
        char const* path;
        std::string missing;
    };
    for (Case const& c : {Case{VZ_P2P_STUB_WITHOUT_SEND_AUDIO, "sendAudio"},
                          Case{VZ_P2P_STUB_WITHOUT_NEED_ICE_SERVERS, "needICEServers"}}) {
        SCOPED_TRACE(c.missing);
        transport::setPluginPath(QString::fromUtf8(c.path));
        PocketStageChannelContext context{-1, nullptr};
        PocketStageChannelConfig config = phoneConfig();
        StubCounts* const counts = countsOf(c.path);
        ASSERT_NE(counts, nullptr);
        // Compared as a difference, because the plug-in's counts last as long as the process.
        int const initializedBefore = counts->initialized;

        auto const records = test_support::recordsLoggedBy([&] {
            // In the sendAudio case the stub does export needICEServers and would return true, so
            // false here shows that the entry points it does have are refused too.
            EXPECT_FALSE(transport::needICEServers());
            EXPECT_FALSE(transport::addChannel(&context, &config));
            EXPECT_EQ(transport::setRemoteSDP(&context, {"answer", "v=0\r\n"}), 1);
            EXPECT_TRUE(transport::removeChannel(&context));
            // TearDown runs only after both cases, so this ends the first refusal before the
            // second path is set. Inside the capture, it would also reveal a factory shutdown.
            transport::deinitialize();
        });

        std::vector<std::string> const holes = textsContaining(records, " was not resolved");
        ASSERT_EQ(holes.size(), 1u);
        EXPECT_EQ(holes[0], c.missing + " was not resolved. Plug-In has invalid interface!");
        for (auto const& record : records)
            if (record.text == holes[0])
                EXPECT_EQ(record.function, "resolveAPI");
        EXPECT_EQ(textsContaining(records, "P2P channel's API failed initialization").size(), 1u);
        // Nothing of the refused plug-in ran, neither its factory nor its channel calls.
        EXPECT_EQ(counts->initialized, initializedBefore);
        EXPECT_EQ(counts->deleted, 0);
        // This part of the text occurs in both the Initialize and the Uninitialize line, so one
        // check rules out both.
        EXPECT_TRUE(textsContaining(records, "Pocket Stage Factory").empty());
    }
}

TEST_F(TransportBinding, RemoveChannelIsTrueWithoutDeleteChannel)
{
    transport::setPluginPath(QString::fromUtf8(VZ_P2P_STUB_WITHOUT_DELETE_CHANNEL));
    PocketStageChannelContext context{-1, nullptr};
    EXPECT_TRUE(transport::removeChannel(&context));
}

TEST_F(TransportBinding, WholePluginIsLoadedOnceAndInitialisedOnceUntilDeinitialize)
{
    transport::setPluginPath(QString::fromUtf8(VZ_P2P_STUB_WHOLE));
    StubCounts* const counts = countsOf(VZ_P2P_STUB_WHOLE);
    ASSERT_NE(counts, nullptr);
    PocketStageChannelContext context{-1, nullptr};
    PocketStageChannelConfig config = phoneConfig();

    auto const records = test_support::recordsLoggedBy([&] {
        // Shutting down before anything was loaded loads nothing.
        transport::deinitialize();
        // countsOf has already loaded the library, so zero also shows that loading alone starts no
        // factory. The absolute numbers in this test need a process in which nothing has used this
        // plug-in before.
        EXPECT_EQ(counts->initialized, 0);
        EXPECT_EQ(counts->deinitialized, 0);

        EXPECT_TRUE(transport::needICEServers());
        EXPECT_TRUE(transport::addChannel(&context, &config));
        // Only the stub's createChannelWithConfig writes 7, so the context itself reached the
        // plug-in.
        EXPECT_EQ(context.id, 7);
        EXPECT_TRUE(transport::addChannel(&context, PocketStageChannelModePhoneLink, 0));
        EXPECT_EQ(transport::setRemoteSDP(&context, {"answer", "v=0\r\n"}), 0);
        PocketStageSessionDescription const local = transport::getLocalSDP(&context);
        EXPECT_STREQ(local.type, "offer");
        EXPECT_STREQ(local.sdp, "v=0\r\n");
        EXPECT_TRUE(transport::removeChannel(&context));
        // The true result above proves little, since removeChannel gives it without a plug-in too;
        // the count shows that deleteChannel ran.
        EXPECT_EQ(counts->deleted, 1);
        EXPECT_EQ(counts->initialized, 1);
        transport::deinitialize();
        EXPECT_EQ(counts->deinitialized, 1);

        // The next call loads it again.
        EXPECT_TRUE(transport::needICEServers());
        EXPECT_EQ(counts->initialized, 2);
    });

    EXPECT_EQ(textsContaining(records, "Loading p2p from: ").size(), 2u);
    EXPECT_EQ(textsContaining(records, "Plug-In API resolved").size(), 2u);
    // The search is case-sensitive, so the Uninitialize line, with its small i, isn't counted
    // here.
    EXPECT_EQ(textsContaining(records, "Initialize Pocket Stage Factory").size(), 2u);
    // One less than the starts: the second API is still up when the capture ends, and TearDown
    // takes it down.
    EXPECT_EQ(textsContaining(records, "Uninitialize Pocket Stage Factory").size(), 1u);
}

// The program's library folder: the path is a full one, never a bare name the loader would search for.
TEST(TransportPluginPath, IsAFullPathInTheProgramsFolders)
{
    // Asked without setting a path or loading anything. Only the leading slash and the file name
    // are checked, so the test holds whatever the folder is.
    QString const path = API::pluginPath();
    EXPECT_TRUE(path.startsWith('/')) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/libvezmora-p2p.so"))) << path.toStdString();
}
