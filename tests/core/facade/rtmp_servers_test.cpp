/*
 * Drives the streaming server list and the broadcast encoder through the facade, then checks the
 * results both there and in the settings store beneath it. Each test gets a fresh engine root with
 * a facade built on it, so both views refer to the same settings. List tests write through the
 * facade and compare the stored IDs, or lock the store directly and watch which calls and signals
 * get through. The encoder test sets out-of-range values and reads back what was kept.
 */
#include "core/facade/encoder.h"
#include "core/facade/facades.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::facade::RtmpServer;

class RtmpServersFacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<test_support::Root>();
        facades = std::make_unique<core::facade::Facades>(*root->root);
        // Unlocking precedes the other resets because a locked list refuses changes; the tests
        // then start from an empty list and default encoder values.
        store().unlock();
        store().setServers({});
        store().getEncoderSettings()->resetToDefaults();
    }

    void TearDown() override
    {
        // The facades were built on a reference into the root, so they must go before it.
        facades.reset();
        root.reset();
    }

    core::facade::RtmpServers& servers() const { return facades->settings().rtmpServers(); }
    core::settings::Rtmp& store() const { return *root->root->settings()->rtmp(); }

    static RtmpServer server(char const* uid, char const* name)
    {
        return {QString::fromLatin1(uid),
                QString::fromLatin1(name),
                QStringLiteral("rtmp://h/app"),
                QStringLiteral("key"),
                false,
                QString(),
                QString()};
    }

    // Reads the IDs from the store in list order, since the facade's entries carry no such ID;
    // equal IDs before and after a write show that an entry kept its object.
    QList<int> storedIds() const
    {
        QList<int> ids;
        for (auto const& info : store().servers())
            ids << info.ID();
        return ids;
    }

    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
};

// A stored list keeps each entry's settings object: an edit or a move rewrites the entries in place, and two
// entries of one uid in different letter case never share one object.
TEST_F(RtmpServersFacadeTest, EntriesKeepTheirStoredObjects)
{
    ASSERT_TRUE(servers().setServers({server("a", "A"), server("b", "B")}));
    QList<int> const ids = storedIds();
    ASSERT_EQ(ids.size(), 2);
    ASSERT_TRUE(servers().setServers({server("b", "B edited"), server("a", "A")}));
    // The ID follows the uid, not the position or name: stored IDs {1, 2} for a, b must read {2,
    // 1} once b comes first, even with b renamed.
    EXPECT_EQ(storedIds(), (QList<int>{ids[1], ids[0]}));
    EXPECT_EQ(servers().servers().at(0).name, QStringLiteral("B edited"));

    ASSERT_TRUE(servers().setServers({server("a", "A"), server("A", "Twin")}));
    QList<int> const twins = storedIds();
    EXPECT_EQ(twins[0], ids[0]);
    EXPECT_NE(twins[1], twins[0]);
    EXPECT_EQ(servers().servers().at(1).name, QStringLiteral("Twin"));
}

// While a broadcast holds the lock nothing is stored and nothing signalled; the lock's changes are signalled.
TEST_F(RtmpServersFacadeTest, ALockedListTakesNothing)
{
    ASSERT_TRUE(servers().setServers({server("a", "A")}));
    // The spies start after the first setServers, so its signal is not in the counts below.
    QSignalSpy changed(&servers(), &core::facade::RtmpServers::serversChanged);
    QSignalSpy locked(&servers(), &core::facade::RtmpServers::locked);
    QSignalSpy unlocked(&servers(), &core::facade::RtmpServers::unlocked);
    store().lock();
    EXPECT_TRUE(servers().isLocked());
    EXPECT_EQ(locked.count(), 1);
    EXPECT_FALSE(servers().setServers({server("b", "B")}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(servers().servers().size(), 1);
    store().unlock();
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_TRUE(servers().setServers({server("b", "B")}));
    // Exactly one signal: the refused call added none, and the accepted one after the unlock added
    // its own.
    EXPECT_EQ(changed.count(), 1);
}

// The broadcast encoder through the facade: values are corrected as the settings correct them, a type outside the
// four is refused, and every change is signalled.
TEST_F(RtmpServersFacadeTest, TheEncoderCorrectsAndRefuses)
{
    core::facade::Encoder& encoder = facades->settings().broadcastEncoder();
    QSignalSpy video(&encoder, &core::facade::Encoder::videoBitrateChanged);
    QSignalSpy audio(&encoder, &core::facade::Encoder::audioBitrateChanged);
    EXPECT_EQ(encoder.minVideoBitrate(), 100u);
    EXPECT_EQ(encoder.maxVideoBitrate(), 50000u);
    encoder.setVideoBitrate(99999);
    EXPECT_EQ(encoder.videoBitrate(), 50000u);
    EXPECT_EQ(video.count(), 1);
    encoder.setAudioBitrate(100);
    EXPECT_EQ(encoder.audioBitrate(), 128u);
    // 4 and -1 lie just outside the accepted range 0 to 3; the type read next must still be
    // Constant.
    EXPECT_FALSE(encoder.setAudioBitrateType(4));
    EXPECT_FALSE(encoder.setAudioBitrateType(-1));
    EXPECT_EQ(encoder.audioBitrateType(), core::facade::AudioBitrateType::Constant);
    EXPECT_TRUE(encoder.setAudioBitrateType(3));
    EXPECT_EQ(encoder.audioBitrateType(), core::facade::AudioBitrateType::Variable);
    encoder.setSoundQualityForVBR(128);
    EXPECT_EQ(encoder.soundQualityForVBR(), 90u);
    // A lower bound, as several of the audio setters above may each raise this signal.
    EXPECT_GE(audio.count(), 2);
    // The recording encoder has its own ceiling, 70000 against the broadcast encoder's 50000.
    EXPECT_EQ(facades->settings().recordingEncoder().maxVideoBitrate(), 70000u);
}

} // namespace
