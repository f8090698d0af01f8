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
#include "ui/video/stream_posters.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>

#include <csignal>
#include <memory>
#include <vector>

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
        ExtrasTest::SetUp();
        std::signal(SIGPIPE, SIG_IGN);
        pause = std::make_unique<ui::video::PauseStreamPoster>(core());
        broadcast = std::make_unique<ui::video::BroadcastStreamPoster>(core());
    }
    void TearDown() override
    {
        for (IBroadcastStream* stream : manager()->streams())
            stream->close();
        settle(200);
        pause.reset();
        broadcast.reset();
        manager()->enableStreaming(true);
        ExtrasTest::TearDown();
    }

    core::media::rtmp::BroadcastManager* manager() const { return core()->broadcaster(); }

    // A stream to a listener on loopback that takes the connection and says nothing: it stays in its opening.
    IBroadcastStream* openSilentStream()
    {
        silent = std::make_unique<QTcpServer>();
        EXPECT_TRUE(silent->listen(QHostAddress::LocalHost));
        QObject::connect(silent.get(), &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = silent->nextPendingConnection())
                held.push_back(socket);
        });
        manager()->addServer(ServerInfo(QStringLiteral("silent"), QStringLiteral("Silent"),
                                        QStringLiteral("rtmp://127.0.0.1:%1/live").arg(silent->serverPort()),
                                        QStringLiteral("key"), false, QString(), QString()));
        IBroadcastStream* found = nullptr;
        for (IBroadcastStream* stream : manager()->streams()) {
            if (stream->info().uid == QStringLiteral("silent"))
                found = stream;
        }
        EXPECT_NE(found, nullptr);
        if (found)
            found->open();
        settle(100);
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
    std::unique_ptr<QTcpServer> silent;
    std::vector<QTcpSocket*> held;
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
    manager()->enableStreaming(false);
    QImage const paused = drawn(size, QRect(QPoint(), size));
    QRect const area = changedArea(scenePicture(size), paused);
    ASSERT_FALSE(area.isNull()) << "no poster while paused";
    EXPECT_NEAR(area.center().x(), 320, 2);
    EXPECT_NEAR(area.center().y(), 180, 2);
    EXPECT_GT(area.width(), area.height() * 2) << "a wide box for one word";
    test_support::keepPicture(paused, QStringLiteral("poster_paused"));

    manager()->enableStreaming(true);
    EXPECT_TRUE(changedArea(scenePicture(size), drawn(size, QRect(QPoint(), size))).isNull());
}

TEST_F(StreamPosters, StartingSits79PixelsAboveThePicturesBottomWhilePausedShowsToo)
{
    IBroadcastStream* const stream = openSilentStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->state(), IBroadcastStreamState::Opening);
    manager()->enableStreaming(false);

    // A letterboxed picture: 640 by 360 inside a widget 640 by 480, starting 60 pixels down.
    QSize const widget(640, 480);
    QRect const picture(0, 60, 640, 360);
    QImage const both = drawn(widget, picture);
    test_support::keepPicture(both, QStringLiteral("poster_paused_and_starting"));
    QImage const reference = scenePicture(widget);
    QRect const lower = changedArea(reference, both.copy(0, 300, 640, 180)).translated(0, 300);
    ASSERT_FALSE(lower.isNull()) << "no Starting poster";
    EXPECT_NEAR(lower.center().y(), picture.bottom() - 79, 2);
    EXPECT_NEAR(lower.center().x(), 320, 2);
    QRect const upper = changedArea(reference, both.copy(0, 0, 640, 300));
    ASSERT_FALSE(upper.isNull()) << "no PAUSED poster";
    EXPECT_NEAR(upper.center().y(), picture.center().y(), 2);

    // Once the stream is no longer opening the poster goes.
    manager()->enableStreaming(true);
    stream->close();
    settle(100);
    ASSERT_NE(stream->state(), IBroadcastStreamState::Opening);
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
        return QString();
    }
    bool isEmpty() const override { return false; }
};

TEST_F(StreamPosters, ARetranslatedPosterTakesTheWidthOfTheNewText)
{
    QSize const size(640, 360);
    manager()->enableStreaming(false);
    int const before = changedArea(scenePicture(size), drawn(size, QRect(QPoint(), size))).width();
    LongerPaused translation;
    QCoreApplication::installTranslator(&translation);
    pause->retranslateUI();
    QImage const longer = drawn(size, QRect(QPoint(), size));
    QCoreApplication::removeTranslator(&translation);
    int const after = changedArea(scenePicture(size), longer).width();
    EXPECT_GT(after, before + 60);
}

} // namespace stream_posters_test
