/*
 * Checks how paths and links are classified by their text alone: the suffix lists, the extraction
 * of a suffix, the tests that sort a path into kinds, and the two link recognisers. Most tests are
 * tables of literal inputs with the expected answer, walked by one loop that prints the input on
 * failure. The kind tests go further: each KindCase path is run through every row of kTests and
 * compared with a bit mask, so an extra match fails just as a missing one does. No order of calls
 * or shared state is involved.
 */
#include "libcore/misc/file_kinds.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>

namespace {

using namespace core::misc;

// Comparing two QStringLists compares them position by position, so a reordered list fails here
// even if it still holds the same suffixes.
TEST(SuffixLists, HoldTheirSuffixesInOrder)
{
    EXPECT_EQ(imageExtensions(), (QStringList{"png", "jpg", "jpeg", "bmp", "gif", "ico", "tif", "tiff", "svg"}));
    EXPECT_EQ(audioExtensions(), (QStringList{"mp3", "aiff", "flac", "m4a", "mpc", "ogg", "wav", "wma", "m4b", "m4p",
                                              "au", "sd2", "snd", "amr"}));
    EXPECT_EQ(presentationExtensions(), (QStringList{"ppt", "pptx", "key"}));
    EXPECT_EQ(gameExtensions(), (QStringList{"exe", "lnk"}));
    EXPECT_EQ(videoCustomEffectFileExtensions(), (QStringList{"png", "gif", "webp", "jpg"}));
    // This list and the next hold the same two suffixes in opposite order, so answering one call
    // with the other's list would be noticed.
    EXPECT_EQ(videoEffectFileExtensions(), (QStringList{"vzv", "vze"}));
    EXPECT_EQ(effectExtensions(), (QStringList{"vze", "vzv"}));
    EXPECT_EQ(videoEffectPackFileExtensions(), (QStringList{"vzep"}));
    EXPECT_EQ(customVirtualBackgroundImageExtension(), (QStringList{"png", "jpg", "jpeg", "bmp"}));

    // The long list is sampled instead of spelled out: its size, both ends and three places
    // between. An insertion or removal changes the size, which is asserted first because first()
    // and last() need a list that is not empty.
    QStringList const video = videoExtensions();
    ASSERT_EQ(video.size(), 58);
    EXPECT_EQ(video.first(), "avi");
    EXPECT_EQ(video.indexOf("mp4"), 4);
    EXPECT_EQ(video.indexOf("ogg"), 41);
    EXPECT_EQ(video.indexOf("m2v"), 45);
    EXPECT_EQ(video.last(), "ps");

    EXPECT_EQ(audioPlaylistExtension(), "m3u");
    EXPECT_EQ(pdfExtension(), "pdf");
    EXPECT_EQ(videoPresetFileExtension(), "vzbox");
    EXPECT_EQ(projectFileExtension(), "vzpro");
    EXPECT_EQ(lowerThirdThemeExtension(), "vzlt");
}

TEST(SuffixLists, AreLowerCaseWithoutDotsOrRepeats)
{
    QStringList const lists[] = {imageExtensions(),
                                 videoExtensions(),
                                 audioExtensions(),
                                 presentationExtensions(),
                                 gameExtensions(),
                                 videoCustomEffectFileExtensions(),
                                 videoEffectFileExtensions(),
                                 effectExtensions(),
                                 videoEffectPackFileExtensions(),
                                 customVirtualBackgroundImageExtension()};
    for (QStringList const& list : lists) {
        // A set drops repeats, so the sizes agree only when no suffix occurs twice: a list of
        // "png", "jpg", "png" would give 2 against 3.
        EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), list.size()) << list.join(',').toStdString();
        for (QString const& suffix : list) {
            EXPECT_FALSE(suffix.isEmpty());
            // The path tests that ignore case lower the path's suffix before looking it up, so an
            // entry with a capital letter could never match.
            EXPECT_EQ(suffix, suffix.toLower());
            EXPECT_FALSE(suffix.contains('.')) << suffix.toStdString();
        }
    }
}

TEST(FileExtension, IsTheLastComponentsTextAfterItsLastDotAsWritten)
{
    struct Case
    {
        char const* path;
        char const* suffix;
    };
    // The text is not parsed as a link, so the query stays in the suffix: "video.mp4?x=1" gives
    // "mp4?x=1". In "/folder.d/noext" the last dot lies before the last slash and does not count,
    // and a dot at the very end leaves nothing after it.
    Case const cases[] = {
        {"clip.MP4", "MP4"},
        {"archive.tar.gz", "gz"},
        {"noext", ""},
        {"/folder.d/noext", ""},
        {"/a/b/photo.JPeG", "JPeG"},
        {"https://host/video.mp4?x=1", "mp4?x=1"},
        {"trailing.", ""},
        {"", ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(fileExtension(QString::fromUtf8(c.path)).toStdString(), c.suffix) << c.path;
    }
}

// One bit for each path test, so that a single number can name several. "song.ogg" expects Movie |
// Audio | VirtualBackground, which is 2 + 4 + 128 = 134.
enum Kind : unsigned
{
    Image = 1u << 0,
    Movie = 1u << 1,
    Audio = 1u << 2,
    Presentation = 1u << 3,
    VideoEffectFile = 1u << 4,
    Effect = 1u << 5,
    EffectPack = 1u << 6,
    VirtualBackground = 1u << 7,
    Pdf = 1u << 8,
    VideoPreset = 1u << 9,
    Project = 1u << 10,
    LowerThirdTheme = 1u << 11,
    AudioPlaylist = 1u << 12,
};

// Ties a bit to the function it stands for; the name is there for the failure message.
struct KindTest
{
    Kind kind;
    char const* name;
    bool (*test)(QString const&);
};

// A bit without a row here is never compared, so a new path test needs both its own bit in Kind
// and a row in this table.
KindTest const kTests[] = {
    {Image, "isImage", isImage},
    {Movie, "isMovie", isMovie},
    {Audio, "isAudioFile", isAudioFile},
    {Presentation, "isPresentation", isPresentation},
    {VideoEffectFile, "isVideoEffectFile", isVideoEffectFile},
    {Effect, "isEffect", isEffect},
    {EffectPack, "isEffectPack", isEffectPack},
    {VirtualBackground, "isSupportedByVirtualBackground", isSupportedByVirtualBackground},
    {Pdf, "isPdf", isPdf},
    {VideoPreset, "isVideoPreset", isVideoPreset},
    {Project, "isProject", isProject},
    {LowerThirdTheme, "isLowerThirdTheme", isLowerThirdTheme},
    {AudioPlaylist, "isAudioPlaylist", isAudioPlaylist},
};

struct KindCase
{
    char const* path;
    unsigned kinds; // every test not named here must fail
};

class FileKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(FileKinds, PassExactlyTheTestsOfTheSuffix)
{
    KindCase const& c = GetParam();
    QString const path = QString::fromUtf8(c.path);
    for (KindTest const& t : kTests) {
        // The mask decides the answer for each test. "clip.MP4" carries 2 + 128 = 130: for isMovie
        // 130 & 2 is not zero, so true is expected, and for isImage 130 & 1 is zero, so false is
        // expected.
        EXPECT_EQ(t.test(path), (c.kinds & t.kind) != 0) << t.name << "(\"" << c.path << "\")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileKinds,
    ::testing::Values(
        KindCase{"clip.MP4", Movie | VirtualBackground}, // lower-cased first
        KindCase{"/videos/clip.mp4", Movie | VirtualBackground}, KindCase{"photo.JPeG", Image | VirtualBackground},
        KindCase{"logo.png", Image | VirtualBackground}, KindCase{"anim.gif", Image}, KindCase{"icon.svg", Image},
        KindCase{"sticker.webp", 0}, // may become an effect, but is not an image
        KindCase{"song.ogg", Movie | Audio | VirtualBackground}, KindCase{"song.MP3", Audio},
        KindCase{"list.m3u", AudioPlaylist}, KindCase{"list.M3U", 0}, // the playlist test alone keeps the case
        KindCase{"slides.PPTX", Presentation}, KindCase{"talk.key", Presentation}, KindCase{"doc.PDF", Pdf},
        KindCase{"mask.vzv", VideoEffectFile | Effect}, KindCase{"old.VZE", VideoEffectFile | Effect},
        KindCase{"pack.vzep", EffectPack}, KindCase{"scene.vzbox", VideoPreset}, KindCase{"show.Vzpro", Project},
        KindCase{"title.vzlt", LowerThirdTheme}, KindCase{"archive.tar.gz", 0},
        KindCase{"movie.mp4.txt", 0}, // only the last suffix counts
        KindCase{"noext", 0}, KindCase{"mp4", 0},
        KindCase{"/media/clips.mp4/noext", 0}, // a dot in a folder name does not count
        KindCase{"https://host/video.mp4?x=1", 0}, KindCase{"https://host/video.mp4", Movie | VirtualBackground},
        KindCase{"trailing.", 0}, KindCase{"", 0}));

TEST(FileKinds, NeedNoFileOnDisk)
{
    // Every table entry above names a file that does not exist; this one exists but says nothing by its name.
    EXPECT_FALSE(isMovie(QStringLiteral("/proc/self/exe")));
    EXPECT_TRUE(isMovie(QStringLiteral("/no/such/folder/clip.mkv")));
}

TEST(IsUrl, NeedsALowerCaseSchemeAndNoWhiteSpace)
{
    struct Case
    {
        char const* text;
        bool url;
    };
    Case const cases[] = {
        {"http://example.org", true},
        {"https://example.org/a?b=c#d", true},
        {"ftp://files.example.org/x", true},
        {"mms://media.example.org/live", true},
        {"http://x", true},
        {"HTTP://example.org", false},
        {"Https://example.org", false},
        {"http://", false},
        {"http:// example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org\t", false},
        {"http://example.org\n", false},
        {" http://example.org", false},
        {"rtsp://camera/stream", false},
        {"file:///tmp/x.mp4", false},
        {"http:/example.org", false},
        {"xhttp://example.org", false},
        {"example.org", false},
        {"", false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(isUrl(QString::fromUtf8(c.text)), c.url) << '"' << c.text << '"';
    }
}

TEST(IsYoutubeUrl, RecognisesWatchShortsAndShortLinks)
{
    struct Case
    {
        char const* text;
        bool video;
    };
    // A video id is a run of eleven letters, digits, "-" or "_". The text may go on after it, so
    // twelve characters pass and ten fail, and a "$" after the eighth character cuts the run
    // short. The scheme may be absent, and "v=" may follow other parameters.
    Case const cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"https://www.youtube.com/watch?feature=share&v=a_b-C1d2E3f", true},
        {"https://www.youtube.com/shorts/abcdefghijk", true},
        {"https://youtu.be/dQw4w9WgXcQ", true},
        {"https://youtu.be/dQw4w9WgXcQ?t=42", true},
        {"https://youtu.be/dQw4w9WgXcQX", true},                  // twelve characters: the first eleven match
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQXYZ", true}, //
        {"https://youtu.be/dQw4w9WgXc", false},                   // ten characters
        {"https://www.youtube.com/watch?v=dQw4w9WgXc", false},    //
        {"https://www.youtube.com/shorts/abcdefghij", false},     //
        {"https://m.youtube.com/watch?v=dQw4w9WgXcQ", false},     // the mobile host
        {"https://youtube.com/watch?v=dQw4w9WgXcQ", false},       // not the www form
        {"https://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", false},   // case-sensitive
        {"https://wwwXyoutubeXcom/watch?v=dQw4w9WgXcQ", false},   // the dots are literal
        {"https://www.youtube.com/channel/abcdefghijk", false},
        {"https://www.youtube.com/watch?v=dQw4w9Wg$XcQ", false},
        {"https://example.org/watch?v=dQw4w9WgXcQ", false},
        {"", false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(isYoutubeUrl(QString::fromUtf8(c.text)), c.video) << '"' << c.text << '"';
    }
}

} // namespace
