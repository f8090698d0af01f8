/*
 * Runs the decoder against local servers: nginx with and without TLS, a proxy with a password, a
 * scripted server and one that stays silent. Generated movies carry a number in each picture, so a
 * case proves what was read by comparing the numbers from pictureNumbers() with a run from
 * counting(). The cases cover progressive files, HLS playlists, refused addresses, certificates,
 * redirects and time limits. network() gives the options they start from, and madeOnce() holds the
 * movies that several cases copy into their own server's root.
 */
#include "platform/av/media_decoder.h"

#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace media_decoder_network_test {

using platform::av::MediaDecoder;
using platform::media::PixelBuffer;
namespace media_error = platform::av::media_error;
namespace movies = test_support::movie_files;
using Clock = std::chrono::steady_clock;

// Gives the number drawn in the picture, or -2 when there is no sample, which keeps that apart
// from the -1 frameNumber() gives for a picture without a readable number.
int pictureNumber(MediaDecoder::Picture const& picture)
{
    if (!picture.sample) {
        return -2;
    }
    PixelBuffer* pixels = picture.sample->pixelBuffer();
    pixels->lockBaseAddress(PixelBuffer::LockMode::ReadOnly);
    // The image only borrows the buffer's memory, so the number has to be read before the buffer
    // is unlocked.
    QImage const view(pixels->baseAddress(), pixels->width(), pixels->height(), int(pixels->bytesPerRow()),
                      QImage::Format_ARGB32);
    int const number = movies::frameNumber(view);
    pixels->unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);
    return number;
}

// The numbers of the next `count` pictures (fewer at the end or on an error).
std::vector<int> pictureNumbers(MediaDecoder& decoder, std::size_t count)
{
    std::vector<int> numbers;
    // The guard bounds the loop if the decoder went on giving sound and no picture.
    for (int guard = 0; guard < 100000 && numbers.size() < count; ++guard) {
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        MediaDecoder::Result const result = decoder.read(picture, sound);
        if (result == MediaDecoder::Result::Picture) {
            numbers.push_back(pictureNumber(picture));
        } else if (result != MediaDecoder::Result::Sound) {
            break;
        }
    }
    return numbers;
}

// The run of numbers a stretch of pictures must show: counting(37, 5) is 37, 38, 39, 40, 41.
std::vector<int> counting(int from, int count)
{
    std::vector<int> numbers;
    for (int n = from; n < from + count; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

MediaDecoder::Options network()
{
    MediaDecoder::Options options;
    options.input = MediaDecoder::Input::Network;
    // Both limits are set here so that no case depends on the decoder's defaults; the stall cases
    // shorten the first one.
    options.stallLimit = std::chrono::milliseconds(5000);
    options.connectLimit = std::chrono::milliseconds(5000);
    return options;
}

// Where the movies several cases serve are made, once for the program's run: each takes ffmpeg twice, and a case
// gets a copy of its own.
std::filesystem::path const& madeOnce()
{
    // Built at the first call and kept to the end of the program, so the files in it outlive every
    // single test case.
    static test_support::TempFolder const folder;
    return folder.path();
}

// A two second numbered movie with sound, its index first so that it plays as it comes.
void makeServedMovie(std::filesystem::path const& file)
{
    std::filesystem::path const made = madeOnce() / "served.mp4";
    // The file itself is the mark that the movie was made: the first case to ask pays for ffmpeg,
    // later ones only copy.
    if (!std::filesystem::exists(made)) {
        movies::MovieSpec spec;
        spec.seconds = 2;
        spec.audio = movies::Audio::Tone;
        movies::makeServedMovie(QString::fromStdString(made.string()), spec);
    }
    std::filesystem::copy_file(made, file, std::filesystem::copy_options::overwrite_existing);
}

// A two second numbered movie without sound as HLS: `folder`/index.m3u8 and its segments of a second, named
// relative to it. Gives the playlist's path.
QString makeNumberedHls(std::filesystem::path const& folder)
{
    std::filesystem::path const made = madeOnce() / "hls";
    // The playlist stands for the whole set; the movie it is cut from stays beside the folder, so
    // it is not copied along with the segments.
    if (!std::filesystem::exists(made / "index.m3u8")) {
        QString const movie = QString::fromStdString((madeOnce() / "made.mp4").string());
        movies::MovieSpec spec;
        spec.seconds = 2;
        movies::makeNumberedMovie(movie, spec);
        movies::makeHls(QString::fromStdString(made.string()), movie, 1.0);
    }
    // Makes the parent folders as well, which the recursive copy would not do by itself.
    std::filesystem::create_directories(folder);
    std::filesystem::copy(made, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return QString::fromStdString((folder / "index.m3u8").string());
}

// A failed ASSERT leaves only this helper, not the calling test. The text is on disk when it
// returns, because the QFile closes as it goes out of scope, so a server can be asked for the file
// right after.
void writeFile(std::filesystem::path const& file, std::string const& text)
{
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.data(), qint64(text.size()));
}

// The seek target lies inside a picture: at 25 pictures a second 1.5 s is 37.5 pictures in, so
// picture 37, shown from 1.48 s to 1.52 s, has to come first.
TEST(MediaDecoderNetwork, ProgressiveMovieOverHttpPlaysAndSeeks)
{
    test_support::NginxServer nginx("");
    makeServedMovie(nginx.root() / "movie.mp4");

    MediaDecoder decoder(nginx.url("/movie.mp4"), network());
    ASSERT_EQ(decoder.error(), media_error::none);
    EXPECT_TRUE(decoder.hasVideo());
    EXPECT_TRUE(decoder.hasAudio());
    EXPECT_TRUE(decoder.canSeek());
    EXPECT_NEAR(double(decoder.durationUs()), 2e6, 1e5);
    EXPECT_EQ(pictureNumbers(decoder, 10), counting(0, 10));
    ASSERT_TRUE(decoder.seek(1500000));
    EXPECT_EQ(pictureNumbers(decoder, 5), counting(37, 5));
}

TEST(MediaDecoderNetwork, HlsPlaylistPlaysItsSegmentsInOrder)
{
    test_support::NginxServer nginx("");
    test_support::TempFolder scratch;
    // The source movie is made outside the server's root; only the playlist and its segments are
    // served.
    QString const made = QString::fromStdString((scratch.path() / "made.mp4").string());
    movies::MovieSpec spec;
    spec.seconds = 3;
    spec.audio = movies::Audio::Tone;
    movies::makeNumberedMovie(made, spec);
    movies::makeHls(QString::fromStdString((nginx.root() / "hls").string()), made, 1.0);

    MediaDecoder decoder(nginx.url("/hls/index.m3u8"), network());
    ASSERT_EQ(decoder.error(), media_error::none);
    EXPECT_TRUE(decoder.hasVideo());
    EXPECT_TRUE(decoder.hasAudio());
    // A finished playlist knows its length and can seek.
    EXPECT_TRUE(decoder.canSeek());
    EXPECT_NEAR(double(decoder.durationUs()), 3e6, 2e5);
    // Asks for far more than the 3 s x 25 = 75 pictures there are, so a picture repeated or lost
    // where two segments meet would show in the list.
    std::vector<int> const numbers = pictureNumbers(decoder, 1000);
    EXPECT_EQ(numbers, counting(0, 75));
    // The segments' clock starts with the sound, a little before the first picture: the picture showing at 2 s
    // is picture 49 or 50, whichever its own time says.
    ASSERT_TRUE(decoder.seek(2000000));
    MediaDecoder::Picture picture;
    MediaDecoder::Sound sound;
    MediaDecoder::Result result = MediaDecoder::Result::Sound;
    while (result == MediaDecoder::Result::Sound) {
        result = decoder.read(picture, sound);
    }
    ASSERT_EQ(result, MediaDecoder::Result::Picture);
    // Together the two checks say that 2 s lies between the picture's start, included, and its
    // end, excluded.
    EXPECT_LE(picture.timeUs, 2000000);
    EXPECT_GT(picture.timeUs + picture.durationUs, 2000000);
    int const number = pictureNumber(picture);
    EXPECT_TRUE(number == 49 || number == 50) << number;
    EXPECT_EQ(pictureNumbers(decoder, 2), counting(number + 1, 2));
}

TEST(MediaDecoderNetwork, LivePlaylistCannotSeek)
{
    test_support::NginxServer nginx("");
    makeNumberedHls(nginx.root() / "hls");
    // Without the end mark the playlist is live: it may grow, and has no length.
    QFile playlist(QString::fromStdString((nginx.root() / "hls" / "index.m3u8").string()));
    ASSERT_TRUE(playlist.open(QIODevice::ReadOnly));
    QByteArray text = playlist.readAll();
    playlist.close();
    // Both marks have to go: the end mark closes the playlist, and the VOD type also declares that
    // it will not change.
    text.replace("#EXT-X-ENDLIST\n", "");
    text.replace("#EXT-X-PLAYLIST-TYPE:VOD\n", "");
    // The live playlist lies one folder above the segments, so each name gets the folder in front:
    // segment000.ts becomes hls/segment000.ts.
    writeFile(nginx.root() / "live.m3u8", text.replace("segment", "hls/segment").toStdString());

    MediaDecoder decoder(nginx.url("/live.m3u8"), network());
    ASSERT_EQ(decoder.error(), media_error::none);
    EXPECT_FALSE(decoder.canSeek());
    EXPECT_EQ(decoder.durationUs(), 0);
    EXPECT_FALSE(decoder.seek(0));
}

// Addresses of other protocols are refused before anything is fetched.
TEST(MediaDecoderNetwork, OtherSchemesAreNoAddress)
{
    // The server does hold the movie, so an address with its host and port is refused for its
    // scheme and not for want of a file.
    test_support::NginxServer nginx("");
    makeServedMovie(nginx.root() / "movie.mp4");
    std::string const hostPort = "127.0.0.1:" + std::to_string(nginx.port());
    for (std::string const& address :
         {"ftp://" + hostPort + "/movie.mp4", std::string("file:///etc/passwd"), "rtmp://" + hostPort + "/movie.mp4",
          "tcp://" + hostPort + "/movie.mp4", "concat:http://" + hostPort + "/movie.mp4",
          (nginx.root() / "movie.mp4").string(), std::string("http:/movie.mp4"), std::string()}) {
        // Besides the other protocols the list has a bare path, an http address without a host and
        // an empty text; all give the same error.
        MediaDecoder decoder(address, network());
        EXPECT_EQ(decoder.error(), media_error::noUrl) << address;
    }
    // Upper-case schemes are the same schemes.
    MediaDecoder upper("HTTP://" + hostPort + "/movie.mp4", network());
    EXPECT_EQ(upper.error(), media_error::none);
    // One logged request in all, that of the upper-case address: the refused ones that name this
    // server left no entry.
    EXPECT_EQ(nginx.accessLog(1).size(), 1u);
}

// A playlist on the web that names local files, or other protocols, reads none of them.
TEST(MediaDecoderNetwork, PlaylistNamingLocalFilesReadsNothing)
{
    test_support::NginxServer nginx("");
    test_support::TempFolder local;
    // Real segments in a folder the server does not serve: a decoder that followed the local names
    // would find a playable movie, so the refusal cannot come from a missing file.
    makeNumberedHls(local.path() / "hls");
    std::string const segment = (local.path() / "hls" / "segment000.ts").string();

    // FFmpeg's playlist reader refuses other protocols, and local names that are no media files, itself: the
    // playlist then fails to parse. A local segment it would open is refused before it is opened: a refused
    // address.
    struct Case
    {
        char const* name;
        std::string entries;
        int error;
    };
    // The local segment is named twice, as a file address and as a bare path, since both forms
    // lead to the disk.
    Case const cases[] = {
        {"passwd", "#EXTINF:1,\nfile:///etc/passwd\n#EXTINF:1,\nfile:///etc/passwd\n", media_error::failedToParse},
        {"local segment", "#EXTINF:1,\nfile://" + segment + "\n#EXTINF:1,\n" + segment + "\n", media_error::noUrl},
        {"ftp", "#EXTINF:1,\nftp://127.0.0.1:" + std::to_string(nginx.port()) + "/x.ts\n", media_error::failedToParse},
    };
    for (Case const& c : cases) {
        // Each case overwrites the same playlist, whose head and end mark are valid; the entries
        // alone decide the error.
        writeFile(nginx.root() / "evil.m3u8",
                  "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n" + c.entries +
                      "#EXT-X-ENDLIST\n");
        MediaDecoder decoder(nginx.url("/evil.m3u8"), network());
        EXPECT_EQ(decoder.error(), c.error) << c.name;
        EXPECT_FALSE(decoder.hasVideo()) << c.name;
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        EXPECT_EQ(decoder.read(picture, sound), MediaDecoder::Result::Error) << c.name;
    }
}

TEST(MediaDecoderNetwork, TlsIsVerifiedAgainstTheAuthorities)
{
    // The second argument turns TLS on; the plain address goes on working beside it, which the
    // mixed playlist case further down uses.
    test_support::NginxServer nginx("", true);
    makeServedMovie(nginx.root() / "movie.mp4");

    // The test's authority is unknown to the system: refused.
    MediaDecoder refused(nginx.tlsUrl("/movie.mp4"), network());
    EXPECT_EQ(refused.error(), media_error::noAsset);
    EXPECT_FALSE(refused.hasVideo());

    // Same server and same movie as above: the authority file is the one difference between
    // refusal and success.
    MediaDecoder::Options trusting = network();
    trusting.caFile = nginx.caFile();
    MediaDecoder accepted(nginx.tlsUrl("/movie.mp4"), trusting);
    ASSERT_EQ(accepted.error(), media_error::none);
    EXPECT_EQ(pictureNumbers(accepted, 5), counting(0, 5));
}

TEST(MediaDecoderNetwork, ThroughAnAuthenticatingProxy)
{
    test_support::NginxServer nginx("");
    makeServedMovie(nginx.root() / "movie.mp4");
    test_support::TinyProxy proxy("viewer", "pass-word");

    MediaDecoder::Options options = network();
    options.proxy = platform::av::proxyText("127.0.0.1", unsigned(proxy.port()), "viewer", "pass-word");
    MediaDecoder decoder(nginx.url("/movie.mp4"), options);
    ASSERT_EQ(decoder.error(), media_error::none) << proxy.log();
    EXPECT_EQ(pictureNumbers(decoder, 3), counting(0, 3));
    std::vector<test_support::AccessLogEntry> const log = nginx.accessLog(1);
    ASSERT_FALSE(log.empty());
    // A proxy adds the Via header on the way, so an entry with it shows that the request did not
    // go to the server directly.
    EXPECT_FALSE(log.front().via.empty());

    // The server can be reached without the proxy, so this also shows that a refused login does
    // not fall back to a direct connection.
    options.proxy = platform::av::proxyText("127.0.0.1", unsigned(proxy.port()), "viewer", "wrong");
    MediaDecoder refused(nginx.url("/movie.mp4"), options);
    EXPECT_EQ(refused.error(), media_error::noAsset);
}

TEST(MediaDecoderNetwork, MissingAddressAndDeadServerAreNoAsset)
{
    test_support::NginxServer nginx("");
    EXPECT_EQ(MediaDecoder(nginx.url("/nothing.mp4"), network()).error(), media_error::noAsset);
    // Nothing listens on a port that was just found free, so the connection is refused. This gives
    // the same error as the missing file on a live server.
    std::string const dead = "http://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()) + "/movie.mp4";
    EXPECT_EQ(MediaDecoder(dead, network()).error(), media_error::noAsset);
}

// A server that stops sending, or never answers, ends the opening after about the stall limit.
TEST(MediaDecoderNetwork, StalledServerGivesNoAssetAfterTheStallLimit)
{
    test_support::ScriptedHttpServer scripted;
    test_support::SilentServer silent;
    MediaDecoder::Options options = network();
    // Well under the 5 s that network() sets for stalling and connecting. An opening that takes
    // from 0.9 to 3 s can therefore only have been ended by this limit.
    options.stallLimit = std::chrono::milliseconds(1000);
    for (std::string const& address :
         {scripted.url("/stall/100"), "http://127.0.0.1:" + std::to_string(silent.port()) + "/movie.mp4"}) {
        Clock::time_point const start = Clock::now();
        MediaDecoder decoder(address, options);
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(decoder.error(), media_error::noAsset) << address;
        EXPECT_GE(seconds, 0.9) << address;
        EXPECT_LT(seconds, 3.0) << address;
    }
}

// Segments named by a plain-http playlist on a TLS server are verified like the playlist itself.
TEST(MediaDecoderNetwork, HlsSegmentsOverTlsAreVerifiedToo)
{
    test_support::NginxServer nginx("", true);
    QString const playlist = makeNumberedHls(nginx.root() / "hls");
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // The segment names become full https addresses, while the playlist itself is fetched over
    // plain http.
    text.replace("segment", QByteArray::fromStdString(nginx.tlsUrl("/hls/segment")));
    writeFile(nginx.root() / "mixed.m3u8", text.toStdString());

    MediaDecoder unverified(nginx.url("/mixed.m3u8"), network());
    // Opening may fail at once or succeed without the segments' content; either will do as long as
    // no picture comes out of an unverified segment.
    if (unverified.error() == media_error::none) {
        EXPECT_TRUE(pictureNumbers(unverified, 5).empty());
    }
    MediaDecoder::Options trusting = network();
    trusting.caFile = nginx.caFile();
    MediaDecoder verified(nginx.url("/mixed.m3u8"), trusting);
    ASSERT_EQ(verified.error(), media_error::none);
    // A segment of a second holds 25 pictures, so 30 of them need a second segment to be fetched
    // and verified too.
    EXPECT_EQ(pictureNumbers(verified, 30), counting(0, 30));
}

// A redirect may lead to another web address only.
TEST(MediaDecoderNetwork, RedirectsStayOnTheWeb)
{
    test_support::NginxServer nginx("");
    makeServedMovie(nginx.root() / "movie.mp4");
    test_support::ScriptedHttpServer scripted;
    std::string const local = (nginx.root() / "movie.mp4").string();

    // The target is percent-encoded to stay one query value: its own colons and slashes must not
    // be read as part of the scripted server's address.
    MediaDecoder followed(
        scripted.url("/redirect?to=" +
                     QUrl::toPercentEncoding(QString::fromStdString(nginx.url("/movie.mp4"))).toStdString()),
        network());
    ASSERT_EQ(followed.error(), media_error::none);
    EXPECT_EQ(pictureNumbers(followed, 3), counting(0, 3));

    // The file target exists and the other points at a live port, so neither is refused merely
    // because nothing is there.
    for (std::string const& target :
         {"file://" + local, "ftp://127.0.0.1:" + std::to_string(nginx.port()) + "/movie.mp4"}) {
        MediaDecoder refused(
            scripted.url("/redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(target)).toStdString()),
            network());
        EXPECT_NE(refused.error(), media_error::none) << target;
        EXPECT_FALSE(refused.hasVideo()) << target;
    }
}

// A server that sends slower and slower: a read that blocks past the stall limit ends with noAsset.
TEST(MediaDecoderNetwork, ReadBlockedPastTheStallLimitEnds)
{
    test_support::NginxServer nginx("location /slow/ { alias @ROOT@/; limit_rate_after 24k; limit_rate 1; }");
    movies::MovieSpec spec;
    spec.seconds = 8;
    spec.keyInterval = 5;
    spec.flashes = true;
    movies::makeServedMovie(QString::fromStdString((nginx.root() / "movie.mp4").string()), spec);
    MediaDecoder::Options options = network();
    options.stallLimit = std::chrono::milliseconds(1000);
    // The opening has to get by on the 24k that come at full speed; it is a later read that runs
    // into the throttled part.
    MediaDecoder decoder(nginx.url("/slow/movie.mp4"), options);
    ASSERT_EQ(decoder.error(), media_error::none);
    int pictures = 0;
    double longest = 0;
    MediaDecoder::Result result = MediaDecoder::Result::Picture;
    while (result == MediaDecoder::Result::Picture || result == MediaDecoder::Result::Sound) {
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        Clock::time_point const start = Clock::now();
        result = decoder.read(picture, sound);
        // Only the slowest read matters: those served from the fast part return quickly, and the
        // one that blocks must last about the 1 s limit.
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        pictures += result == MediaDecoder::Result::Picture ? 1 : 0;
    }
    EXPECT_EQ(result, MediaDecoder::Result::Error);
    EXPECT_EQ(decoder.error(), media_error::noAsset);
    EXPECT_GT(pictures, 0);
    EXPECT_GE(longest, 0.9);
    EXPECT_LT(longest, 3.0);
}

} // namespace media_decoder_network_test
