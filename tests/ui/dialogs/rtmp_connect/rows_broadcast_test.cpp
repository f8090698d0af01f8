/*
 * Drives the dialog's custom server rows against real RTMP endpoints on loopback and checks what
 * each row shows, what the outputs report and what nginx records. A test stores servers, builds
 * rows for them and clicks their stream buttons, while a feed supplies pictures and sound. Stream
 * states come back through the event loop, so nearly every check first waits with a time limit.
 * One test follows a single stream from connecting to stopped, the other breaks one destination in
 * four ways beside a healthy one.
 */
#include "tests/support/movie_probe.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"
#include "tests/ui/dialogs/rtmp_connect/rows_fixture.h"

#include <QRegularExpression>
#include <QTcpServer>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_rows_test {

using namespace std::chrono_literals;

// Custom rows streaming to nginx on loopback: the engine's own frames stay out, and the test's pattern goes to the
// broadcast from a thread of its own, as the video and audio threads send theirs, while the event loop runs.
class CustomRowBroadcast : public RowsFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the feed is built on the root that the fixture holds.
        RowsFixture::SetUp();
        feed = std::make_unique<BroadcastFeed>(*root->root);
    }

    void TearDown() override
    {
        // Rows go before the broadcasts are stopped, so the state changes of stopping find no row
        // left. The feed stays until the lock is released or 20 seconds have passed, and the base
        // is torn down last.
        rows.clear();
        outputs().stopAllBroadcasts();
        waitFor([&] { return !rtmp().isLock(); }, 20000);
        feed.reset();
        RowsFixture::TearDown();
    }

    void store(QList<core::facade::RtmpServer> const& list)
    {
        ASSERT_TRUE(servers().setServers(list));
        // Waits until the outputs list as many streams as servers were stored, since the tests
        // look streams up by uid afterwards.
        ASSERT_TRUE(waitFor([&] { return outputs().broadcastStreams().size() == list.size(); }));
    }

    // Finds the stream whatever the letter case of the uid. The result is a copy taken at this
    // moment, so a growing duration needs a new call; an unknown uid gives nullopt.
    std::optional<core::facade::BroadcastStreamInfo> stream(QString const& uid) const
    {
        for (core::facade::BroadcastStreamInfo const& info : outputs().broadcastStreams())
            if (info.uid.compare(uid, Qt::CaseInsensitive) == 0)
                return info;
        return std::nullopt;
    }

    static bool showsRunningTime(QWidget* row)
    {
        // Hours take two or more digits: "00:00:01" and "100:00:00" match, "Connecting..." and
        // "Stream" do not.
        static QRegularExpression const time(QStringLiteral("^\\d\\d+:\\d\\d:\\d\\d$"));
        return time.match(streamButton(row)->text()).hasMatch();
    }

    void start(CustomServerItem* row)
    {
        // An idle row needs the pointer over it for its button to be reachable, so the click
        // happens between entering and leaving.
        hover(row, true);
        click(streamButton(row));
        hover(row, false);
    }

    // Held by pointer so that it can be made after the base's SetUp and destroyed before the
    // base's TearDown.
    std::unique_ptr<BroadcastFeed> feed;
};

// What the row showed at each state its stream reported, seen right after the row handled it.
struct Seen
{
    core::facade::BroadcastState state;
    QString text;
    bool enabled;
    // The button's activatedStateId: 0 while it offers "Stream", 1 while the stream connects or
    // runs.
    int buttonState;
};

// Connecting (disabled), the running time every 100 ms, Disconnecting (disabled), Stream; nginx gets H.264 and AAC
// and sees the publisher go. The row was made with the server's uid in other letter case; while it streams, edit
// and delete are disabled on every custom row.
TEST_F(CustomRowBroadcast, ConnectsGoesLiveWithTheRunningTimeAndStops)
{
    test_support::NginxRtmpServer nginx;
    store(
        {server(QStringLiteral("Row-UID-1"), QStringLiteral("Studio"), nginx.url("live"), QStringLiteral("row-key-1")),
         server(QStringLiteral("other"), QStringLiteral("Other"), nginx.url("live"), QStringLiteral("other-key"))});
    CustomServerItem* const row = customRow(
        server(QStringLiteral("row-uid-1"), QStringLiteral("Studio"), nginx.url("live"), QStringLiteral("row-key-1")));
    CustomServerItem* const other = customRow(servers().servers().at(1));
    std::vector<Seen> seen;
    // Connected after the row was made: Qt calls slots in connection order, so the row's own
    // handling comes first. The row is also the context object, which ends the connection with the
    // row; the lambda refers to locals of this test.
    QObject::connect(&outputs(), &core::facade::Outputs::broadcastStreamStateChanged, row,
                     [&](QString const& uid, core::facade::BroadcastState state) {
                         // The signal is expected to carry the uid as it was stored, not in the
                         // row's lower-case spelling.
                         if (uid == QLatin1String("Row-UID-1"))
                             seen.push_back({state, streamButton(row)->text(), row->isEnabled(),
                                             streamButton(row)->activatedStateId()});
                     });

    start(row);
    ASSERT_TRUE(waitFor([&] { return showsRunningTime(row); }, 20000)) << nginx.errorLog();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].state, core::facade::BroadcastState::Opening);
    EXPECT_EQ(seen[0].text, QStringLiteral("Connecting..."));
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_EQ(seen[0].buttonState, 1);
    EXPECT_EQ(seen[1].state, core::facade::BroadcastState::Opened);
    EXPECT_TRUE(seen[1].enabled);
    EXPECT_TRUE(row->isEnabled());
    EXPECT_EQ(streamButton(row)->activatedStateId(), 1);
    // A streaming row keeps its button in view without the pointer.
    EXPECT_TRUE(streamButton(row)->isVisible());
    for (CustomServerItem* const any : {row, other}) {
        EXPECT_FALSE(part<ui::controls::IconedButton>(any, "editButton")->isEnabled());
        EXPECT_FALSE(part<ui::controls::IconedButton>(any, "deleteButton")->isEnabled());
    }

    // Each look at the button finds the time of at most a refresh and a turn of the loop ago.
    QSet<QString> times;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2600) {
        // The condition never holds, so this simply runs the event loop for 30 ms and lets the
        // button refresh.
        waitFor([] { return false; }, 30);
        auto const live = stream(QStringLiteral("Row-UID-1"));
        ASSERT_TRUE(live);
        QString const shown = streamButton(row)->text();
        times.insert(shown);
        // Two texts are accepted because the button may lag behind the stream. At 2050 ms the
        // second one is the text for 1850 ms, so a button that has not yet passed the full second
        // still counts as fresh.
        QStringList const fresh = {ServerItemBase::durationText(std::chrono::milliseconds(live->durationMs)),
                                   ServerItemBase::durationText(std::chrono::milliseconds(live->durationMs - 200))};
        EXPECT_TRUE(fresh.contains(shown)) << shown.toStdString() << " at " << live->durationMs << " ms";
    }
    // The 2.6 second watch starts soon after the stream goes live, so it crosses both the first
    // and the second full second.
    EXPECT_TRUE(times.contains(QStringLiteral("00:00:01")));
    EXPECT_TRUE(times.contains(QStringLiteral("00:00:02")));

    // Emptied so that index 0 below is the first state reported by stopping.
    seen.clear();
    click(streamButton(row));
    ASSERT_TRUE(waitFor([&] { return streamButton(row)->activatedStateId() == 0 && row->isEnabled(); }, 20000));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].state, core::facade::BroadcastState::Closing);
    EXPECT_EQ(seen[0].text, QStringLiteral("Disconnecting..."));
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_EQ(seen.back().state, core::facade::BroadcastState::Closed);
    EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
    // Editing is tied to the broadcast lock rather than to this row's text, so the other row's
    // button is checked only once the lock is gone.
    ASSERT_TRUE(waitFor([&] { return !rtmp().isLock(); }, 20000));
    EXPECT_TRUE(part<ui::controls::IconedButton>(other, "editButton")->isEnabled());

    // The recording is probed only after the publisher has left, when nginx no longer writes to
    // it.
    ASSERT_TRUE(nginx.waitForPublisherGone("row-key-1")) << nginx.errorLog();
    test_support::movie::MovieInfo const info =
        test_support::movie::probe(QString::fromStdString(nginx.recording("row-key-1").string()));
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, QStringLiteral("h264"));
    EXPECT_EQ(info.audio.codec, QStringLiteral("aac"));
    // The watching loop alone kept the stream live for 2.6 seconds, so a shorter recording would
    // mean lost media.
    EXPECT_GT(info.duration, 2.0);
}

// A destination that fails returns its row to "Stream" while a row streaming elsewhere goes on.
TEST_F(CustomRowBroadcast, AFailingDestinationReturnsOnlyItsRow)
{
    enum class Fault
    {
        Refused,
        ClosedPort,
        KilledMidStream,
        NeverAnswers,
    };
    struct Case
    {
        char const* name;
        Fault fault;
    } const cases[] = {
        {"publish refused", Fault::Refused},
        {"closed port", Fault::ClosedPort},
        {"nginx killed mid-stream", Fault::KilledMidStream},
        {"a server that takes the connection and never answers", Fault::NeverAnswers},
    };
    // One healthy server serves all four cases, while the failing destination is made anew for
    // each.
    test_support::NginxRtmpServer good;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, in the same order as TearDown, so that each case
        // starts with nothing streaming.
        rows.clear();
        outputs().stopAllBroadcasts();
        ASSERT_TRUE(waitFor([&] { return !rtmp().isLock(); }, 20000));
        std::optional<test_support::NginxRtmpServer> bad;
        // Declared outside the switch so that the port stays open until the case ends.
        QTcpServer silent;
        std::string badUrl;
        switch (c.fault) {
        // The server itself is running; only the application name in the URL differs from the
        // working one.
        case Fault::Refused:
            bad.emplace();
            badUrl = bad->url("no-such-application");
            break;
        case Fault::ClosedPort: {
            // Listening without a port number lets the system pick a free one. The probe closes at
            // the end of this block, which leaves an address where nothing listens.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
            badUrl = "rtmp://127.0.0.1:" + std::to_string(probe.serverPort()) + "/live";
            break;
        }
        case Fault::KilledMidStream:
            bad.emplace();
            badUrl = bad->url("live");
            break;
        case Fault::NeverAnswers:
            // The kernel takes the connection into the listen queue; nothing ever reads or answers it.
            ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
            badUrl = "rtmp://127.0.0.1:" + std::to_string(silent.serverPort()) + "/live";
            break;
        }
        // Each case publishes under its own key, "good-0" to "good-3", so the size check below
        // never reads an earlier case's recording.
        std::string const goodKey = std::string("good-") + std::to_string(int(c.fault));
        store(
            {server(QStringLiteral("good"), QStringLiteral("Good"), good.url("live"), QString::fromStdString(goodKey)),
             server(QStringLiteral("bad"), QStringLiteral("Bad"), badUrl, QStringLiteral("bad-key"))});
        CustomServerItem* const goodRow = customRow(servers().servers().at(0));
        CustomServerItem* const badRow = customRow(servers().servers().at(1));
        start(goodRow);
        ASSERT_TRUE(waitFor([&] { return showsRunningTime(goodRow); }, 20000)) << good.errorLog();
        start(badRow);
        // This fault has to strike a live stream, so the row must show its running time before the
        // server is killed. The other three fail while connecting.
        if (c.fault == Fault::KilledMidStream) {
            ASSERT_TRUE(waitFor([&] { return showsRunningTime(badRow); }, 20000)) << bad->errorLog();
            bad->kill();
        }
        // The outputs' own state is polled, not the button, so the row's text is checked
        // separately against a stream known to be closed.
        ASSERT_TRUE(waitFor(
            [&] {
                auto const s = stream(QStringLiteral("bad"));
                return s && s->state == core::facade::BroadcastState::Closed;
            },
            20000));
        // Gives the row a turn of the event loop to handle what is still queued before its button
        // is read.
        QApplication::processEvents();
        EXPECT_EQ(streamButton(badRow)->text(), QStringLiteral("Stream"));
        EXPECT_EQ(streamButton(badRow)->activatedStateId(), 0);
        EXPECT_TRUE(badRow->isEnabled());
        // The other destination goes on: still live, its time growing, nginx still recording it.
        auto const before = stream(QStringLiteral("good"));
        ASSERT_TRUE(before);
        EXPECT_EQ(before->state, core::facade::BroadcastState::Opened);
        auto const recording = good.recording(goodKey);
        // The file may not exist yet, and file_size throws on a missing path, so that case counts
        // as 0 bytes.
        auto const sizeBefore = std::filesystem::exists(recording) ? std::filesystem::file_size(recording) : 0;
        waitFor([] { return false; }, 1200);
        auto const after = stream(QStringLiteral("good"));
        ASSERT_TRUE(after);
        EXPECT_EQ(after->state, core::facade::BroadcastState::Opened);
        // The pause lasts 1200 ms and 900 are demanded, which leaves 300 ms for coarse timing:
        // from 5000 ms the duration must pass 5900.
        EXPECT_GT(after->durationMs, before->durationMs + 900);
        EXPECT_TRUE(showsRunningTime(goodRow));
        EXPECT_GT(std::filesystem::file_size(recording), sizeBefore);
    }
}

} // namespace rtmp_rows_test
