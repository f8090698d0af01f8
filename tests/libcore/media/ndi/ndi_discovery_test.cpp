// Source discovery: the finder hub's rules of notification, the explorer's life, a sender of another process
// listed, and NDI without a runtime library.

#include "libcore/media/ndi/broadcaster.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/media/ndi/find/finder_hub.h"
#include "libcore/media/ndi/find/libary.h"
#include "libcore/media/ndi/find/notifier.h"
#include "libcore/media/ndi/receive/receiver_client.h"
#include "tests/libcore/media/ndi/ndi_test_support.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

VZ_USE_TEST_MAIN(ndi_network);

namespace ndi_discovery_test {

using core::media::ndi::Explorer;
using core::media::ndi::FinderHub;
using core::media::ndi::Notifier;

// A list the test sets, and how often the hub asked for it.
struct ListedSources
{
    QStringList current;
    int asked = 0;
};

constexpr std::chrono::milliseconds kPoll(20);

void runEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Everything the notifier handed out, in order.
struct Heard
{
    explicit Heard(std::shared_ptr<Notifier> const& notifier, std::vector<std::pair<int, QStringList>>* log, int who)
    {
        QObject::connect(notifier.get(), &Notifier::sourceListChanged,
                         [log, who](QStringList const& sources) { log->emplace_back(who, sources); });
    }
};

TEST(NdiFinderHub, NotifiesSortedChangesOnlyToSubscribersInTheirOrder)
{
    auto listed = std::make_shared<ListedSources>();
    listed->current = QStringList{"B", "A"};
    FinderHub hub(
        [listed] {
            ++listed->asked;
            return listed->current;
        },
        kPoll);
    EXPECT_FALSE(hub.isPolling()) << "nobody listens yet";

    std::vector<std::pair<int, QStringList>> log;
    std::shared_ptr<Notifier> const first = hub.subscribeOnSourcesChanges();
    Heard const heardFirst(first, &log, 1);
    EXPECT_TRUE(hub.isPolling());
    runEventsFor(150);
    EXPECT_TRUE(log.empty()) << "a first subscriber reads sources() itself";
    EXPECT_EQ(hub.sources(), QStringList({"B", "A"})) << "the runtime's order, unsorted";

    // Only the order changes: nothing to tell.
    listed->current = QStringList{"A", "B"};
    runEventsFor(150);
    EXPECT_TRUE(log.empty());

    std::shared_ptr<Notifier> const second = hub.subscribeOnSourcesChanges();
    Heard const heardSecond(second, &log, 2);
    listed->current = QStringList{"C", "A", "B"};
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return log.size() >= 2; }, 3000));
    runEventsFor(100);
    ASSERT_EQ(log.size(), 2u) << "one change, told once to each";
    EXPECT_EQ(log[0], std::make_pair(1, QStringList({"A", "B", "C"})));
    EXPECT_EQ(log[1], std::make_pair(2, QStringList({"A", "B", "C"})));

    // Unsubscribing a notifier that is not subscribed changes nothing.
    hub.unsubscribeFromSourcesChanges(std::make_shared<Notifier>());
    EXPECT_TRUE(hub.isPolling());

    hub.unsubscribeFromSourcesChanges(first);
    listed->current = QStringList{"A"};
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return log.size() >= 3; }, 3000));
    EXPECT_EQ(log.back(), std::make_pair(2, QStringList({"A"})));

    hub.unsubscribeFromSourcesChanges(second);
    EXPECT_FALSE(hub.isPolling()) << "the last one gone, the timer stops";
    int const asked = listed->asked;
    listed->current = QStringList{"D"};
    runEventsFor(150);
    EXPECT_EQ(listed->asked, asked) << "the runtime is no longer polled";
    EXPECT_EQ(log.size(), 3u);

    // The list last handed out survives the idle time: a new first subscriber hears the change made meanwhile.
    std::shared_ptr<Notifier> const third = hub.subscribeOnSourcesChanges();
    Heard const heardThird(third, &log, 3);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return log.size() >= 4; }, 3000));
    EXPECT_EQ(log.back(), std::make_pair(3, QStringList({"D"})));
    hub.unsubscribeFromSourcesChanges(third);
}

TEST(NdiExplorer, SecondInitializeAndDeinitializeThrowAndChangeNothing)
{
    ndi_test::SoftwareCore core;
    EXPECT_EQ(Explorer::instance(), nullptr);
    Explorer::initialize(&core);
    Explorer* const explorer = Explorer::instance();
    ASSERT_NE(explorer, nullptr);
    try {
        Explorer::initialize(&core);
        ADD_FAILURE() << "a second initialize went through";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "NDI explorer already initialize");
    }
    EXPECT_EQ(Explorer::instance(), explorer);

    Explorer::deinitialize();
    EXPECT_EQ(Explorer::instance(), nullptr);
    try {
        Explorer::deinitialize();
        ADD_FAILURE() << "a second deinitialize went through";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "NDI explorer already deinitialize");
    }
    EXPECT_EQ(Explorer::instance(), nullptr);
}

// A sender of another process shows up in the list and in a notification within two seconds of its start, and
// leaves it once it stops.
TEST(NdiExplorer, ListsTheSenderOfAnotherProcess)
{
    ndi_test::SoftwareCore core;
    Explorer::initialize(&core);
    std::shared_ptr<Notifier> const notifier = Explorer::instance()->subscribeOnSourcesChanges();
    std::vector<QStringList> heard;
    QObject::connect(notifier.get(), &Notifier::sourceListChanged,
                     [&heard](QStringList const& sources) { heard.push_back(sources); });

    std::string const name = ndi_test::uniqueName("Listed");
    QElapsedTimer started;
    {
        ndi_test::Peer sender({"send", "--name", name, "--fps", "10"});
        started.start();
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return Explorer::instance()->sources().contains(QString::fromStdString(name)); }, 4000))
            << sender.log();
        EXPECT_LT(started.elapsed(), 2000);
        // The hub polls once a second, so its notification may come up to a second after the list has it.
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return !heard.empty() && heard.back().contains(QString::fromStdString(name)); }, 3000));
    }
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !Explorer::instance()->sources().contains(QString::fromStdString(name)); }, 6000))
        << "a stopped sender leaves the list";
    Explorer::instance()->unsubscribeFromSourcesChanges(notifier);
    Explorer::deinitialize();
}

// Without the runtime library NDI is empty rather than absent: the start is logged as failed, nothing is listed,
// receivers fail and the output cannot begin.
TEST(NdiWithoutRuntime, EverythingFailsQuietly)
{
    test_support::TempFolder folder;
    test_support::EnvironmentChange const missing("VEZMORA_NDI_RUNTIME", (folder.path() / "libnothing.so").string());
    ndi_test::SoftwareCore core;

    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        core::media::ndi::Libary library;
        EXPECT_FALSE(library.initialized());
    });
    EXPECT_EQ(test_support::countText(records, "Failed to initialize NDI libary"), 1u);

    Explorer::initialize(&core);
    EXPECT_TRUE(Explorer::instance()->sources().isEmpty());
    std::shared_ptr<core::media::ndi::ReceiverClient> client;
    std::vector<test_support::LogRecord> const receiverRecords =
        test_support::recordsLoggedBy([&] { client = Explorer::instance()->connectToReceiver("Any"); });
    EXPECT_EQ(test_support::countText(receiverRecords, "New source name: Any"), 1u);
    EXPECT_EQ(test_support::countText(receiverRecords, "Failed to initialize NDI receiver"), 1u);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->state(), 0);
    float buffer[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    client->readAudio(buffer, 2);
    EXPECT_EQ(buffer[0], 0.5f) << "no receiver, no sound written";
    Explorer::instance()->disconnectFromReceiver(client);
    Explorer::deinitialize();

    ndi_test::AudioCore audio;
    core::media::ndi::Broadcaster output(&core, &audio);
    QSignalSpy errors(&output, &core::media::ndi::Broadcaster::errorBeginningBroadcasting);
    QSignalSpy begins(&output, &core::media::ndi::Broadcaster::broadcastingBegins);
    output.startBroadcast({QStringLiteral("Vezmora NDI")});
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(begins.count(), 0);
    EXPECT_FALSE(output.isStarted());
    EXPECT_FALSE(core.isRegistered(output.videoRenderer()));
    EXPECT_FALSE(audio.isRegistered(output.audioRenderer()));
}

// Only a library that hands out a whole table of this version serves as the runtime; anything else leaves NDI empty.
TEST(NdiWithoutRuntime, OnlyALibraryWithTheTableServes)
{
    test_support::TempFolder folder;
    std::string const notALibrary = (folder.path() / "libtext.so").string();
    {
        std::FILE* const file = std::fopen(notALibrary.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("not a library\n", file);
        std::fclose(file);
    }
    struct Case
    {
        char const* what;
        std::string path;
    } const cases[] = {
        {"missing", (folder.path() / "libmissing.so").string()},
        {"not a library", notALibrary},
        // A library without the runtime's entry point.
        {"another library", "libz.so.1"},
        // The entry point is there, but serves no table: the noting runtime without a real one behind it.
        {"no table", VZ_NDI_RECORDING_RUNTIME},
    };
    test_support::EnvironmentChange const noReal("VZ_NDI_REAL_RUNTIME", "");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::EnvironmentChange const named("VEZMORA_NDI_RUNTIME", c.path);
        EXPECT_EQ(core::media::ndi::runtimeLibraryPath().toStdString(), c.path);
        EXPECT_EQ(core::media::ndi::runtime(), nullptr);
    }
    EXPECT_NE(core::media::ndi::runtime(), nullptr) << "the program's own runtime, where the build puts it";
}

} // namespace ndi_discovery_test
