// The "PAUSED" and "Starting" posters over the live picture of a real engine root: when each shows and where,
// with a broadcast stream held in its opening by a server that accepts and never answers.

#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/extras/extras_fixture.h"
#include "tests/ui/video/paused_broadcast.h"
#include "ui/video/stream_posters.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>

#include <csignal>
#include <memory>
#include <vector>

// Draws the posters over a fixed scene and compares the result with an untouched copy, so the
// changed rectangle tells whether a poster was painted and where. The fixture holds both posters
// on the engine's core and draws them through one helper, while the cases change what the posters
// react to through the broadcast manager: pausing, resuming or opening a stream. An opening that
// is refused is soon over, so its picture is taken inside the handler of the state signal.
VZ_USE_TEST_MAIN(interface_application);

namespace stream_posters_test {

using core::media::rtmp::IBroadcastStream;
using core::media::rtmp::IBroadcastStreamState;
using core::media::rtmp::ServerInfo;
using extras_fixture::scenePicture;

class StreamPosters : public extras_fixture::ExtrasTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the posters are built on core().
        ExtrasTest::SetUp();
        // By default a write to a socket whose other end has closed would kill the whole test
        // process; with the signal ignored the write just fails.
        std::signal(SIGPIPE, SIG_IGN);
        pause = std::make_unique<ui::video::PauseStreamPoster>(core());
        broadcast = std::make_unique<ui::video::BroadcastStreamPoster>(core());
    }
    void TearDown() override
    {
        // Streams are closed and their events run while the posters still exist. The base
        // tear-down comes last, since manager() reaches the broadcaster through the core.
        for (IBroadcastStream* stream : manager()->streams())
            stream->close();
        settle(200);
        pause.reset();
        broadcast.reset();
        // A failed ASSERT leaves a case before its own resume, so streaming is switched on here
        // whatever the case did.
        manager()->enableStreaming(true);
        ExtrasTest::TearDown();
    }

    core::media::rtmp::BroadcastManager* manager() const { return core()->engine()->broadcaster(); }

    // A stream to a port where nothing listens, drawn into `picture` at the moment it reports its opening (the
    // refusal follows within milliseconds).
    IBroadcastStream* openRefusedStream(QSize const& size, QRect const& area, QImage* picture)
    {
        quint16 port = 0;
        {
            // Listening without a port number lets the system choose a free one. The probe closes
            // at the end of its block, which leaves a known port that refuses connections.
            QTcpServer probe;
            EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        manager()->addServer(ServerInfo(QStringLiteral("refused"), QStringLiteral("Refused"),
                                        QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port), QStringLiteral("key"),
                                        false, QString(), QString()));
        IBroadcastStream* found = nullptr;
        for (IBroadcastStream* stream : manager()->streams()) {
            if (stream->info().uid == QStringLiteral("refused"))
                found = stream;
        }
        // ASSERT_NE only works in functions returning void, so the failure is recorded here and
        // null returned for the caller to assert on.
        EXPECT_NE(found, nullptr);
        if (!found)
            return nullptr;
        // Connected before open() so that the first Opening is not missed. The image must be null
        // on entry: isNull() is what lets the first Opening draw and keeps later ones from
        // replacing that picture.
        QObject::connect(found, &IBroadcastStream::stateChanged, found, [=](IBroadcastStreamState state) {
            if (state == IBroadcastStreamState::Opening && picture->isNull())
                *picture = drawn(size, area);
        });
        found->open();
        settle(200);
        return found;
    }

    // The picture with both posters drawn into `area`, and what they changed.
    QImage drawn(QSize const& size, QRect const& area) const
    {
        QImage image = scenePicture(size);
        QPainter painter(&image);
        pause->draw(&painter, area);
        broadcast->draw(&painter, area);
        return image;
    }

    std::unique_ptr<ui::video::PauseStreamPoster> pause;
    std::unique_ptr<ui::video::BroadcastStreamPoster> broadcast;
};

TEST_F(StreamPosters, NothingShowsWhileStreamingRunsWithoutStreams)
{
    QSize const size(640, 360);
    ASSERT_TRUE(manager()->isStreamingEnabled());
    ASSERT_TRUE(manager()->streams().isEmpty());
    EXPECT_TRUE(changedArea(scenePicture(size), drawn(size, QRect(QPoint(), size))).isNull());
}

TEST_F(StreamPosters, PausedShowsInTheMiddleAndGoesWithTheResume)
{
    QSize const size(640, 360);
    test_support::PausedBroadcast const held(*manager());
    ASSERT_TRUE(held.paused());
    QImage const paused = drawn(size, QRect(QPoint(), size));
    QRect const area = changedArea(scenePicture(size), paused);
    ASSERT_FALSE(area.isNull()) << "no poster while paused";
    EXPECT_NEAR(area.center().x(), 320, 2);
    EXPECT_NEAR(area.center().y(), 180, 2);
    EXPECT_GT(area.width(), area.height() * 2) << "a wide box for one word";
    test_support::keepPicture(paused, QStringLiteral("poster_paused"));

    // The resume goes through the manager while `held` is still alive, so the poster must follow
    // the streaming state and not the end of that object.
    manager()->enableStreaming(true);
    EXPECT_TRUE(changedArea(scenePicture(size), drawn(size, QRect(QPoint(), size))).isNull());
}

TEST_F(StreamPosters, StartingSits79PixelsAboveThePicturesBottomWhilePausedShowsToo)
{
    test_support::PausedBroadcast const held(*manager());
    ASSERT_TRUE(held.paused());
    // A letterboxed picture: 640 by 360 inside a widget 640 by 480, starting 60 pixels down.
    QSize const widget(640, 480);
    QRect const picture(0, 60, 640, 360);
    QImage both;
    IBroadcastStream* const stream = openRefusedStream(widget, picture, &both);
    ASSERT_NE(stream, nullptr);
    ASSERT_FALSE(both.isNull()) << "the stream never reported its opening";
    test_support::keepPicture(both, QStringLiteral("poster_paused_and_starting"));
    QImage const reference = scenePicture(widget);
    // Row 300 separates the posters: the picture's bottom row is 60 + 360 - 1 = 419, so Starting
    // is centred near 419 - 79 = 340 and PAUSED near 239. The area found in the lower strip counts
    // from row 300, and translated() brings it back to widget coordinates.
    QRect const lower = changedArea(reference.copy(0, 300, 640, 180), both.copy(0, 300, 640, 180)).translated(0, 300);
    ASSERT_FALSE(lower.isNull()) << "no Starting poster";
    EXPECT_NEAR(lower.center().y(), picture.bottom() - 79, 2);
    EXPECT_NEAR(lower.center().x(), 320, 2);
    QRect const upper = changedArea(reference.copy(0, 0, 640, 300), both.copy(0, 0, 640, 300));
    ASSERT_FALSE(upper.isNull()) << "no PAUSED poster";
    EXPECT_NEAR(upper.center().y(), picture.center().y(), 2);

    // The refused stream is no longer opening: the poster has gone.
    manager()->enableStreaming(true);
    // Both conditions are needed before the comparison below: streaming enabled takes away PAUSED,
    // and a state other than Opening takes away Starting.
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return stream->state() != IBroadcastStreamState::Opening; }));
    EXPECT_TRUE(changedArea(reference, drawn(widget, picture)).isNull());
}

// A translation with a longer word for "PAUSED", to see the poster follow the text it is given.
class LongerPaused : public QTranslator
{
public:
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        if (QByteArray(context) == "Mix" && QByteArray(source) == "PAUSED")
            return QStringLiteral("EN PAUSE PROLONGEE");
        // A null string tells Qt that this translator has no entry, so other texts fall through to
        // the next translator or the source text.
        return QString();
    }
    // A QTranslator that has loaded no file calls itself empty, and installTranslator() then
    // returns false and sends no language change event.
    bool isEmpty() const override { return false; }
};

TEST_F(StreamPosters, ARetranslatedPosterTakesTheWidthOfTheNewText)
{
    QSize const size(640, 360);
    test_support::PausedBroadcast const held(*manager());
    ASSERT_TRUE(held.paused());
    int const before = changedArea(scenePicture(size), drawn(size, QRect(QPoint(), size))).width();
    LongerPaused translation;
    QCoreApplication::installTranslator(&translation);
    // Retranslated and drawn while the translator is installed, so the picture has the longer word
    // whether the poster looks its text up here or when drawing.
    pause->retranslateUI();
    QImage const longer = drawn(size, QRect(QPoint(), size));
    QCoreApplication::removeTranslator(&translation);
    int const after = changedArea(scenePicture(size), longer).width();
    EXPECT_GT(after, before + 60);
}

} // namespace stream_posters_test
