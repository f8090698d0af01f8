#include "libcore/audio/player/source_info.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace track_info_tests {

namespace files = test_support::audio_files;

// The duration is the file's own, the title its base name whatever tags it carries; a file that is not media
// has no duration.
TEST(TrackInfoFromFiles, DurationFromTheFileTitleFromItsName)
{
    test_support::TempFolder folder;
    QString const song = QString::fromStdString((folder.path() / "My Song.live.m4a").string());
    QString const text = QString::fromStdString((folder.path() / "notes.mp3").string());
    files::makeTone(song, 1000, 3.5, 44100, 2, {"-c:a", "aac", "-metadata", "title=Tagged Title"});
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound file at all\n");
    f.close();

    core::audio::TrackInfo const info = core::audio::trackInfo(song);
    EXPECT_EQ(info.title, "My Song");
    EXPECT_NEAR(double(info.duration), 3500, 24);

    core::audio::TrackInfo const none = core::audio::trackInfo(text);
    EXPECT_EQ(none.title, "notes");
    EXPECT_EQ(none.duration, 0u);
    EXPECT_EQ(core::audio::trackInfo(QString::fromStdString((folder.path() / "gone.wav").string())).duration, 0u);

    core::audio::source::FileInfo const item(song);
    EXPECT_EQ(item.title, "My Song");
    EXPECT_EQ(item.duration, info.duration);
}

} // namespace track_info_tests
