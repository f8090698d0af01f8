/*
 * Checks the data behind the web video dialog from the inside out: the duration text, the rule for
 * a complete video, the thumbnail widget, and then the lookup that fills an Info. The lookup tests
 * first tell the test's resolver what to answer and then call generateYoutubeInfo, which fetches
 * the answer and the picture it names. A failed lookup still returns an Info with the address in
 * it, so the tests judge success by isValid(). The last test runs the lookup on a pool thread and
 * stops it through a shared flag.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/youtube/youtube_fixture.h"

#include <QSignalSpy>
#include <QtConcurrent>

#include <atomic>

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_test {

using ui::dialogs::youtube::Info;
using ui::dialogs::youtube::Quality;
using ui::dialogs::youtube::Thumbnail;

TEST(YoutubeDuration, TextGrowsFromSecondsToHoursAndKeepsCountingPastADay)
{
    struct Case
    {
        unsigned int seconds;
        char const* text;
    };
    // Minutes appear from 60 s and hours from 3600 s, the hours without a leading zero: 3725 = 1 *
    // 3600 + 2 * 60 + 5 gives 1:02:05.
    Case const cases[] = {
        {0, "00"},
        {45, "45"},
        {59, "59"},
        {60, "01:00"},
        {75, "01:15"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3725, "1:02:05"},
        {86399, "23:59:59"},
        // From a day on the hours go on, where a time of day would start again at 0:00:00.
        {86400, "24:00:00"},
        {90000, "25:00:00"},
        {360061, "100:01:01"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Thumbnail::durationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds << " s";
}

TEST(YoutubeInfoValidity, EveryFieldOfTheFoundVideoIsNeeded)
{
    Info complete;
    complete.url = kVideo;
    complete.title = QStringLiteral("Title");
    complete.thumbnail = QImage(4, 4, QImage::Format_RGB32);
    complete.duration = 12;
    EXPECT_TRUE(complete.isValid());
    EXPECT_EQ(complete.quality, Quality::High);

    struct Case
    {
        char const* missing;
        std::function<void(Info&)> spoil;
    };
    Case const cases[] = {
        {"address", [](Info& info) { info.url.clear(); }},
        {"title", [](Info& info) { info.title.clear(); }},
        {"thumbnail", [](Info& info) { info.thumbnail = QImage(); }},
        {"duration", [](Info& info) { info.duration = 0; }},
    };
    for (Case const& c : cases) {
        // A fresh copy for each case, so that one field alone is missing and a failure points at
        // that field.
        Info info = complete;
        c.spoil(info);
        EXPECT_FALSE(info.isValid()) << "without its " << c.missing;
    }
}

TEST(YoutubeThumbnail, QualityChangesTheBadgeAndSignalsOnlyOnAChange)
{
    Thumbnail thumbnail(nullptr);
    QSignalSpy changes(&thumbnail, &Thumbnail::qualityChanged);
    EXPECT_EQ(thumbnail.quality(), Quality::High);
    EXPECT_EQ(thumbnail.badgeText(), QStringLiteral("HD"));

    thumbnail.setQuality(Quality::High);
    EXPECT_EQ(changes.count(), 0);
    thumbnail.setQuality(Quality::Medium);
    EXPECT_EQ(thumbnail.badgeText(), QStringLiteral("SD"));
    thumbnail.setQuality(Quality::Low);
    EXPECT_EQ(thumbnail.badgeText(), QStringLiteral("LD"));
    // High to Medium and Medium to Low make two; setting High on a thumbnail already at High added
    // none. The count is read before the value 7 is set, so it says nothing about a signal for
    // that one.
    EXPECT_EQ(changes.count(), 2);
    // A value outside the three keeps the badge it had.
    thumbnail.setQuality(static_cast<Quality>(7));
    EXPECT_EQ(thumbnail.badgeText(), QStringLiteral("LD"));
}

TEST(YoutubeThumbnail, AMissingPictureShowsTheBuiltInStandIn)
{
    Thumbnail thumbnail(nullptr);
    thumbnail.resize(139, 97);
    thumbnail.setThumbnail(QImage());
    // grab() renders the widget into a pixmap without showing it, so the test needs no visible
    // window.
    QImage const picture = thumbnail.grab().toImage();
    // Above the dark strip, the stand-in's grey ground; nothing drawn would leave the widget's own background.
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(0x3a, 0x3d, 0x42));

    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    thumbnail.setThumbnail(red);
    EXPECT_EQ(thumbnail.grab().toImage().pixelColor(4, 4), QColor(Qt::red));
}

// The lookup, on this thread, against the resolver of the test.
using YoutubeLookup = YoutubeTest;

TEST_F(YoutubeLookup, AFoundVideoBringsItsFieldsAndTheAddressAsTyped)
{
    answer(goodAnswer());
    Info const info = Info::generateYoutubeInfo(kVideo);
    ASSERT_TRUE(info.isValid());
    EXPECT_EQ(info.url, kVideo);
    EXPECT_EQ(info.quality, Quality::High);
    EXPECT_EQ(info.title, QStringLiteral("A test video"));
    EXPECT_EQ(info.duration, 3725);
    // As delivered: the page turns it into plain text.
    EXPECT_EQ(info.description, QStringLiteral("<p>First <b>line</b> &amp; more</p>"));
    EXPECT_EQ(info.thumbnail.size(), QSize(160, 90));
    EXPECT_EQ(info.thumbnail.pixelColor(80, 45), QColor(30, 140, 60));
    // The whole list is compared: one lookup asks the resolver exactly once, and with the address
    // unchanged.
    EXPECT_EQ(servers->askedPages(), std::vector<std::string>{kVideo.toStdString()});
}

TEST_F(YoutubeLookup, WhatCannotBeUsedGivesTheAddressAlone)
{
    struct Case
    {
        char const* what;
        std::function<void()> prepare;
        // Whether the lookup failed on the way (the address alone comes back) or found fields that do not make a
        // video.
        bool addressAlone = true;
    };
    Case const cases[] = {
        {"an answer that is no JSON", [&] { servers->answerText("{ this is not json"); }},
        {"a web page instead of an answer", [&] { servers->useResolverPath("/html"); }},
        {"an answer of the wrong shape", [&] { servers->answerText(R"({"duration": "long", "title": []})"); }},
        {"a resolver that is not there", [&] { servers->useResolverAddress("http://127.0.0.1:9/none"); }},
        {"a thumbnail that is no picture",
         [&] {
             QJsonObject fields = goodAnswer();
             fields["thumbnailUrl"] = serve("/thumbs/text.jpg", QByteArray("<html>not found</html>"));
             answer(fields);
         }},
        {"a thumbnail that is not there",
         [&] {
             QJsonObject fields = goodAnswer();
             fields["thumbnailUrl"] = QString::fromStdString(servers->streamUrl("/thumbs/missing.png"));
             answer(fields);
         }},
        {"a thumbnail that claims a huge picture",
         [&] {
             QJsonObject fields = goodAnswer();
             // At four bytes a pixel, 40000 x 40000 would take 6.4 GB once decoded, so the claimed
             // size has to be refused rather than allocated.
             fields["thumbnailUrl"] = serve("/thumbs/claims.png", pngClaiming(40000, 40000));
             answer(fields);
         }},
        {"a thumbnail file far too big",
         [&] {
             QJsonObject fields = goodAnswer();
             QByteArray big = imageBytes(QSize(16, 16), Qt::blue);
             // The picture at the front is only 16 x 16; the zero bytes behind it make the file 12
             // << 20 = 12,582,912 bytes longer.
             big.append(QByteArray(12 << 20, '\0'));
             fields["thumbnailUrl"] = serve("/thumbs/big.png", big);
             answer(fields);
         }},
        {"an empty title",
         [&] {
             QJsonObject fields = goodAnswer();
             fields["title"] = "";
             answer(fields);
         },
         false},
        {"a duration of 0",
         [&] {
             QJsonObject fields = goodAnswer();
             fields["duration"] = 0;
             answer(fields);
         },
         false},
        {"no duration",
         [&] {
             QJsonObject fields = goodAnswer();
             fields.remove("duration");
             answer(fields);
         },
         false},
    };
    for (Case const& c : cases) {
        // The cases share one fixture and run in table order, so a prepare step starts from
        // whatever the ones before it left on the resolver.
        c.prepare();
        Info const info = Info::generateYoutubeInfo(kVideo);
        EXPECT_FALSE(info.isValid()) << c.what;
        EXPECT_EQ(info.url, kVideo) << c.what;
        EXPECT_EQ(info.quality, Quality::High) << c.what;
        // With an empty title or an unusable duration the other fields may stay filled in, so for
        // those three cases only the validity, address and quality are checked.
        if (c.addressAlone) {
            EXPECT_TRUE(info.title.isEmpty() && info.thumbnail.isNull() && info.duration == 0) << c.what;
        }
    }
}

TEST_F(YoutubeLookup, ASetFlagEndsALookupTheResolverNeverAnswers)
{
    servers->useResolverPath("/sleep");
    // Atomic because this thread sets it while the lookup reads it on a pool thread.
    std::atomic<bool> cancelled{false};
    QElapsedTimer clock;
    clock.start();
    // The timer fires only while this thread processes events, which the loop below does; a plain
    // blocking wait on the future would never set the flag.
    QTimer::singleShot(300, [&] { cancelled = true; });
    auto future = QtConcurrent::run([&] { return Info::generateYoutubeInfo(kVideo, &cancelled); });
    while (!future.isFinished() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked before result() is called, since that would block until the lookup ends.
    ASSERT_TRUE(future.isFinished());
    // The flag is set after about 300 ms, which leaves the lookup some 1.7 s to notice it and
    // return.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(future.result().isValid());
}

} // namespace youtube_test
