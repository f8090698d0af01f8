/*
 * Feeds the stream menu's functions plain tables of states and readers and compares what comes
 * back, with no window, engine or camera involved. clientText turns one reader and the process
 * list into a line of text, and entries builds the whole menu from the stream state, the readers
 * and the same list. The entry tests look first at the kinds and their order, then at the texts,
 * icons and pids. The process list is shared by the tests and constant, so they can run in any
 * order.
 */
#include "ui/video/stream_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace stream_menu_test {

using namespace ui::video::stream_menu;

// Pid 300 is not in this list, so a reader with that pid gets the name "Unknown process".
QList<QPair<std::uint32_t, QString>> const processes = {{100, QStringLiteral("Meeting")},
                                                        {200, QStringLiteral("gst-launch-1.0")}};

TEST(StreamMenuClientText, NamesTheProcessAndWhatItOpened)
{
    struct Case
    {
        Client client;
        char const* expected;
    };
    // The size needs both numbers: 1280 x 0 drops the whole RES part, not one half of it. A rate
    // of zero or below drops the FPS part, and the rate is rounded to one decimal, so 29.97 reads
    // 30.0.
    Case const cases[] = {
        {{100, 1280, 720, 30.f}, "Meeting | RES 1280 x 720 | FPS 30.0"},
        {{100, 0, 720, 30.f}, "Meeting | FPS 30.0"},
        {{100, 1280, 0, 30.f}, "Meeting | FPS 30.0"},
        {{100, 1280, 720, 0.f}, "Meeting | RES 1280 x 720"},
        {{100, 0, 0, 0.f}, "Meeting"},
        {{200, 640, 480, 29.97f}, "gst-launch-1.0 | RES 640 x 480 | FPS 30.0"},
        {{300, 1920, 1080, 60.f}, "Unknown process | RES 1920 x 1080 | FPS 60.0"},
        {{100, 1280, 720, -5.f}, "Meeting | RES 1280 x 720"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(clientText(c.client, processes).toStdString(), c.expected);
}

std::vector<EntryKind> kinds(QVector<Entry> const& entries)
{
    std::vector<EntryKind> list;
    for (Entry const& entry : entries)
        list.push_back(entry.kind);
    return list;
}

TEST(StreamMenuEntries, FollowTheStreamsAndTheReaders)
{
    using K = EntryKind;
    struct Case
    {
        char const* what;
        State state;
        QVector<Client> clients;
        std::vector<EntryKind> expected;
    };
    QVector<Client> const one = {{100, 1280, 720, 30.f}};
    // As the cases show, the first state value is 0 while opening, 1 while broadcasting, 2 while
    // closing and 3 when nothing runs. The flags after it choose pause or resume for RTMP, the
    // same for the driver, and whether StopAll appears. NoApps and NeedHelp need an empty reader
    // list and a first value other than 1.
    Case const cases[] = {
        {"nothing runs", {3, true, true, false}, {}, {K::PauseDriver, K::Separator, K::NoApps, K::NeedHelp}},
        {"the camera paused", {3, true, false, false}, {}, {K::ResumeDriver, K::Separator, K::NoApps, K::NeedHelp}},
        {"a stream opening",
         {0, true, true, true},
         {},
         {K::StopAll, K::PauseDriver, K::Separator, K::NoApps, K::NeedHelp}},
        {"broadcasting, no reader: the menu ends with the separator",
         {1, true, true, true},
         {},
         {K::StopAll, K::PauseRtmp, K::PauseDriver, K::Separator}},
        {"broadcasting held", {1, false, true, true}, {}, {K::StopAll, K::ResumeRtmp, K::PauseDriver, K::Separator}},
        {"a stream closing is not stopped again",
         {2, true, true, false},
         {},
         {K::PauseDriver, K::Separator, K::NoApps, K::NeedHelp}},
        {"a reader", {3, true, true, false}, one, {K::PauseDriver, K::Separator, K::Client}},
        {"two readers while broadcasting",
         {1, true, true, true},
         {one.first(), {300, 0, 0, 0.f}},
         {K::StopAll, K::PauseRtmp, K::PauseDriver, K::Separator, K::Client, K::Client}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<Entry> const list = entries(c.state, c.clients, processes);
        EXPECT_EQ(kinds(list), c.expected);
        // NoApps is a notice and the one kind that cannot be chosen; separators count as enabled
        // here. A reader without a known name still carries its pid.
        for (Entry const& entry : list) {
            EXPECT_EQ(entry.enabled, entry.kind != K::NoApps);
            if (entry.kind == K::Client)
                EXPECT_TRUE(entry.pid == 100 || entry.pid == 300);
        }
    }
}

TEST(StreamMenuEntries, CarryTheirTextsAndIcons)
{
    QVector<Entry> const idle = entries({3, true, true, false}, {}, processes);
    ASSERT_EQ(idle.size(), 4);
    EXPECT_EQ(idle[0].text, QStringLiteral("Pause driver streams"));
    EXPECT_EQ(idle[0].icon, QStringLiteral("common_pause"));
    EXPECT_EQ(idle[2].text, QStringLiteral("No apps are currently using Vezmora"));
    EXPECT_TRUE(idle[2].icon.isEmpty());
    EXPECT_EQ(idle[3].text, QStringLiteral("Need help?"));
    EXPECT_EQ(idle[3].icon, QStringLiteral("common_help"));

    // Both outputs are held here, so both entries offer to resume. Index 3 is the separator, which
    // puts the reader at index 4.
    QVector<Entry> const live = entries({1, false, false, true}, {{100, 1280, 720, 30.f}}, processes);
    ASSERT_EQ(live.size(), 5);
    EXPECT_EQ(live[0].text, QStringLiteral("Stop all streams"));
    EXPECT_EQ(live[0].icon, QStringLiteral("stream_stop"));
    EXPECT_EQ(live[1].text, QStringLiteral("Resume RTMP streams"));
    EXPECT_EQ(live[1].icon, QStringLiteral("common_play"));
    EXPECT_EQ(live[2].text, QStringLiteral("Resume driver streams"));
    EXPECT_EQ(live[4].text, QStringLiteral("Meeting | RES 1280 x 720 | FPS 30.0"));
    EXPECT_EQ(live[4].pid, 100u);
}

} // namespace stream_menu_test
