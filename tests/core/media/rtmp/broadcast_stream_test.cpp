/*
 * Checks the state machine of a BroadcastStream by itself, with no server or connection involved.
 * The first test puts a new stream into a starting state for each row of a table, calls open() or
 * close(), and compares the resulting state and the ordered list of signals with the row. The
 * second drives setState() directly and follows both the change signal and the duration, using
 * real sleeps, so its bounds are in milliseconds and leave room for a slow machine.
 */
#include "core/media/rtmp/broadcast_stream.h"

#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

using core::media::rtmp::BroadcastStream;
using core::media::rtmp::IBroadcastStreamState;
using core::media::rtmp::ServerInfo;

namespace {

// The uid and the name are repeated as literals in the expectations below, so a change here must
// be made there too.
ServerInfo entry()
{
    return ServerInfo(QStringLiteral("uid-1"), QStringLiteral("Studio"), QStringLiteral("rtmp://127.0.0.1/live"),
                      QStringLiteral("key"), false, QString(), QString());
}

} // namespace

TEST(RtmpBroadcastStream, OpenAndCloseMoveOnlyFromTheirStates)
{
    struct Case
    {
        char const* what;
        IBroadcastStreamState from;
        bool open; // else close
        IBroadcastStreamState to;
        bool announced; // stateChanged, then opening or closing with the entry
    };
    // Both calls from each of the four states: three rows move the stream, the other five must
    // leave it as it was and emit nothing.
    Case const cases[] = {
        {"open a closed stream", IBroadcastStreamState::Closed, true, IBroadcastStreamState::Opening, true},
        {"open an opening stream", IBroadcastStreamState::Opening, true, IBroadcastStreamState::Opening, false},
        {"open an opened stream", IBroadcastStreamState::Opened, true, IBroadcastStreamState::Opened, false},
        {"open a closing stream", IBroadcastStreamState::Closing, true, IBroadcastStreamState::Closing, false},
        {"close an opening stream", IBroadcastStreamState::Opening, false, IBroadcastStreamState::Closing, true},
        {"close an opened stream", IBroadcastStreamState::Opened, false, IBroadcastStreamState::Closing, true},
        {"close a closing stream", IBroadcastStreamState::Closing, false, IBroadcastStreamState::Closing, false},
        {"close a closed stream", IBroadcastStreamState::Closed, false, IBroadcastStreamState::Closed, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        BroadcastStream stream(entry());
        // Set before the signals are connected, so that this preparatory change does not land in
        // the recorded order.
        stream.setState(c.from);
        // One list for all three signals: separate counters would not show that stateChanged comes
        // before opening or closing.
        QList<QString> order;
        QObject::connect(&stream, &BroadcastStream::stateChanged, [&](IBroadcastStreamState state) {
            order << QStringLiteral("state %1").arg(static_cast<int>(state));
        });
        QObject::connect(&stream, &BroadcastStream::opening,
                         [&](ServerInfo const& info) { order << QStringLiteral("opening ") + info.uid; });
        QObject::connect(&stream, &BroadcastStream::closing,
                         [&](ServerInfo const& info) { order << QStringLiteral("closing ") + info.uid; });
        if (c.open)
            stream.open();
        else
            stream.close();
        EXPECT_EQ(stream.state(), c.to);
        // Stays empty for a call that must do nothing, so the comparison also fails on an unwanted
        // signal.
        QList<QString> expected;
        if (c.announced)
            expected << QStringLiteral("state %1").arg(static_cast<int>(c.to))
                     << (c.open ? QStringLiteral("opening uid-1") : QStringLiteral("closing uid-1"));
        EXPECT_EQ(order, expected);
    }
}

TEST(RtmpBroadcastStream, SetStateAnnouncesChangesAndTheDurationRunsOnlyWhileOpened)
{
    BroadcastStream stream(entry());
    EXPECT_EQ(stream.state(), IBroadcastStreamState::Closed);
    EXPECT_EQ(stream.info().name, QStringLiteral("Studio"));
    QSignalSpy changes(&stream, &BroadcastStream::stateChanged);
    stream.setState(IBroadcastStreamState::Closed);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(stream.duration(), 0);

    stream.setState(IBroadcastStreamState::Opening);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stream.duration(), 0);
    stream.setState(IBroadcastStreamState::Opened);
    // The bound is below the 30 ms spent in Opening: a clock started there would already read 30
    // or more.
    EXPECT_LT(stream.duration(), 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    auto const live = stream.duration();
    EXPECT_GE(live, 60);
    EXPECT_LT(live, 1000);
    stream.setState(IBroadcastStreamState::Opened); // the same state: the clock does not restart
    EXPECT_GE(stream.duration(), live);
    stream.setState(IBroadcastStreamState::Closed);
    EXPECT_EQ(stream.duration(), 0);
    // Opening, Opened and Closed; the two repeated states add nothing. It is an ASSERT because the
    // next line indexes the third entry.
    ASSERT_EQ(changes.count(), 3);
    EXPECT_EQ(changes[2][0].value<IBroadcastStreamState>(), IBroadcastStreamState::Closed);

    // Opened again: the clock starts again from zero.
    stream.setState(IBroadcastStreamState::Opened);
    // Time kept from the first run, at least 60 ms, would exceed this bound.
    EXPECT_LT(stream.duration(), 20);
}

VZ_USE_TEST_MAIN(core_application);
