// The file preview's facade over a private sound server: each kind of file, hostile ones among them, settles in a
// state without a crash; a picture draws its colour; a movie plays, pauses and seeks, and its tone reaches the test
// speakers; files replaced quickly while the playback reads leave it reading.

#include "core/facade/file_preview.h"
#include "tests/core/facade/file_preview_media.h"
#include "tests/support/eventually.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::facade::FilePreview;

bool settleUntil(std::function<bool()> const& condition, int timeoutMs = 10000)
{
    return test_support::eventuallyRunningEvents(condition, timeoutMs);
}

class FilePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        media = std::make_unique<file_preview_media::Media>();
        preview = std::make_unique<FilePreview>();
    }

    void TearDown() override
    {
        preview.reset();
        media.reset();
        stack.reset();
    }

    // Shows the file and waits for its source to be made and for it to leave the loading state.
    int showAndSettle(QString const& path)
    {
        int shown = 0;
        QObject::connect(preview.get(), &FilePreview::shownChanged, [&] { ++shown; });
        preview->show(path);
        EXPECT_TRUE(settleUntil([&] { return shown > 0 && !preview->isLoading(); })) << path.toStdString();
        EXPECT_TRUE(settleUntil([&] { return preview->state() != FilePreview::Loading; })) << path.toStdString();
        QObject::disconnect(preview.get(), &FilePreview::shownChanged, nullptr, nullptr);
        return preview->state();
    }

    QImage drawn(QSize size = QSize(64, 48)) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        preview->draw(&image, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<file_preview_media::Media> media;
    std::unique_ptr<FilePreview> preview;
};

TEST_F(FilePreviewTest, FilesThatCannotBeShownFail)
{
    struct Case
    {
        char const* what;
        QString path;
    };
    for (Case const& c : {Case{"missing", media->missing}, Case{"empty", media->empty},
                          Case{"damaged movie", media->damaged}, Case{"text named as a picture", media->textAsPicture},
                          Case{"folder named as a picture", media->folderAsPicture}}) {
        EXPECT_EQ(showAndSettle(c.path), FilePreview::Failed) << c.what;
        EXPECT_FALSE(preview->isMovie()) << c.what;
        // Drawing a failed file neither throws nor hangs; the transport does nothing.
        drawn();
        preview->play();
        preview->setPosition(0.5f);
    }
}

TEST_F(FilePreviewTest, APictureDrawsItsColour)
{
    ASSERT_EQ(showAndSettle(media->picture), FilePreview::Ready);
    EXPECT_FALSE(preview->isMovie());
    EXPECT_EQ(preview->file(), media->picture);
    QImage const image = drawn();
    QColor const centre = image.pixelColor(32, 24);
    QColor const wanted = file_preview_media::pictureColour();
    EXPECT_NEAR(centre.red(), wanted.red(), 8);
    EXPECT_NEAR(centre.green(), wanted.green(), 8);
    EXPECT_NEAR(centre.blue(), wanted.blue(), 8);
}

// A picture of 16,000 pixels a side is refused by the size it announces, before its pixels are decoded: the image
// source counts as loaded, with nothing to draw.
TEST_F(FilePreviewTest, AHugePictureIsRefusedWithoutDecoding)
{
    QString const huge = media->folder.filePath(QStringLiteral("huge.png"));
    QImage side(16000, 16000, QImage::Format_Mono);
    side.fill(0);
    ASSERT_TRUE(side.save(huge));
    side = QImage();
    EXPECT_EQ(showAndSettle(huge), FilePreview::Ready);
    EXPECT_FALSE(preview->isMovie());
    EXPECT_EQ(drawn().pixelColor(32, 24), QColor(Qt::black));
}

// A picture under a movie's suffix is handed to the movie reader, which may show it or refuse it: either way the
// preview settles.
TEST_F(FilePreviewTest, APictureUnderAMovieSuffixSettles)
{
    int const state = showAndSettle(media->pictureAsMovie);
    EXPECT_TRUE(state == FilePreview::Ready || state == FilePreview::Failed) << state;
}

TEST_F(FilePreviewTest, AMoviePlaysPausesAndSeeksAndItsToneReachesTheSpeakers)
{
    test_support::SinkRecorder recorder(test_support::PulseStack::kSpeakers);
    ASSERT_TRUE(recorder.waitStarted());
    ASSERT_EQ(showAndSettle(media->oddlyNamedMovie), FilePreview::Ready);
    ASSERT_TRUE(preview->isMovie());
    EXPECT_FALSE(preview->isPaused());
    ASSERT_TRUE(settleUntil([&] { return preview->position() > 0.6f; }));
    std::vector<std::int16_t> const samples = recorder.stop();
    // The loudest stretch of what the speakers played: the recording begins before the movie sounds.
    std::size_t const window = 4096;
    double loudest = 0;
    double frequency = 0;
    for (std::size_t first = 0; first + window <= samples.size() / 2; first += window / 2) {
        double level = 0;
        double const found = test_support::dominantFrequency(samples, first, window, 0, &level);
        if (level > loudest) {
            loudest = level;
            frequency = found;
        }
    }
    EXPECT_GT(loudest, 0.01) << samples.size() << " samples; " << recorder.log();
    EXPECT_NEAR(frequency, 1000.0, 20.0);

    preview->pause();
    EXPECT_TRUE(preview->isPaused());
    float const held = preview->position();
    QTest::qWait(300);
    EXPECT_NEAR(preview->position(), held, 0.02f);
    preview->setPosition(0.1f);
    ASSERT_TRUE(settleUntil([&] { return std::abs(preview->position() - 0.1f) < 0.05f; }));
    preview->play();
    ASSERT_TRUE(settleUntil([&] { return preview->position() > 0.2f; }));
    // Drawn, the counter's test pattern covers the target.
    QImage const image = drawn();
    EXPECT_NE(image.pixelColor(32, 12), QColor(Qt::black));
}

// Each new file replaces the one the playback is reading; the old source goes after the lock is released, so the
// playback reads on through every change.
TEST_F(FilePreviewTest, FilesReplacedWhileTheMovieSoundsLeaveThePlaybackReading)
{
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(showAndSettle(round % 2 ? media->picture : media->movie), FilePreview::Ready) << round;
        QTest::qWait(60);
    }
    // The file taken away while it is shown: the preview keeps what it has.
    QString const copy = media->folder.filePath(QStringLiteral("soon-gone.mp4"));
    ASSERT_TRUE(QFile::copy(media->movie, copy));
    ASSERT_EQ(showAndSettle(copy), FilePreview::Ready);
    ASSERT_TRUE(QFile::remove(copy));
    QTest::qWait(300);
    drawn();
    EXPECT_EQ(showAndSettle(QString()), preview->state());
}

} // namespace
