/*
 * Checks that SDPModifier moves the H264 payload type to the front of the first video line and
 * leaves the rest of the description alone. A table of small texts pins the exact output and the
 * log line for success and refusal. A second test has a Python script write webrtcbin offers into
 * a temporary folder, rewrites them here, and hands the original and rewritten files to a second
 * script for checking. Both tests go through the same H264 helper, with its log captured, and the
 * second needs python3 and the scripts of the source tree.
 */
#include "libcore/media/p2p/channel/sdp_modifier.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace channel = core::media::p2p::channel;

namespace {

// Without VZ_SOURCE_DIR the path is relative, so the test then has to be started from the top of
// the source tree.
QString script(char const* name)
{
    char const* source = std::getenv("VZ_SOURCE_DIR");
    return QString::fromUtf8(source ? source : ".") + QStringLiteral("/tests/libcore/media/p2p/") +
           QString::fromUtf8(name);
}

// Runs a Python script of this folder to its end; its output, or why it failed.
bool runPython(char const* name, QStringList const& arguments, QString& output)
{
    QProcess process;
    // Error output joins standard output, so a Python traceback ends up in the text that a failed
    // assertion prints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("python3"), QStringList{script(name)} + arguments);
    // False on a timeout of 30 seconds, and also when python3 could not be started.
    bool const finished = process.waitForFinished(30000);
    if (!finished)
        process.kill();
    // Reaps a killed script before its output is read and the QProcess is destroyed. After a
    // normal end it returns at once, and its result does not matter.
    process.waitForFinished(5000);
    output = QString::fromUtf8(process.readAll());
    // A crash, a timeout and a non-zero exit code all give the same false; only the output tells
    // them apart.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An unreadable file gives an empty array, just like an empty one, so callers assert on the
// content.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion returns from this helper only: the test is marked as failed but its caller runs
// on. The file is closed on return, so a script started afterwards sees all the bytes.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString h264(QString const& sdp)
{
    return channel::SDPModifier(QStringLiteral("H264")).run(sdp);
}

} // namespace

// Small descriptions: what comes out, and what the rewrite logs.
TEST(SdpModifier, RewritesTheVideoLineOnly)
{
    struct Case
    {
        char const* what;
        QString in;
        QString out; // empty: the input unchanged
        // Text the log must contain; empty means that no failure may be logged.
        char const* logged;
    };
    // In the failing cases the logged number is the index of the video line, counted from 0, or -1
    // without one. With v=0, m=audio and a=rtpmap ahead of it, m=video has index 3; directly after
    // v=0 it has index 1.
    std::vector<Case> const cases = {
        {"H264 third moves first", "v=0\nm=video 9 RTP/AVP 96 97 102\na=rtpmap:96 VP8/90000\na=rtpmap:102 H264/90000\n",
         "v=0\nm=video 9 RTP/AVP 102 96 97\na=rtpmap:96 VP8/90000\na=rtpmap:102 H264/90000\n", ""},
        // The carriage return of the last token is not part of the payload type: listed once, first.
        {"CR LF, H264 last", "v=0\r\nm=video 9 RTP/AVP 96 102\r\na=rtpmap:102 H264/90000\r\n",
         "v=0\r\nm=video 9 RTP/AVP 102 96\r\na=rtpmap:102 H264/90000\r\n", ""},
        {"CR LF, H264 in the middle", "v=0\r\nm=video 9 RTP/AVP 96 102 98\r\na=rtpmap:102 H264/90000\r\n",
         "v=0\r\nm=video 9 RTP/AVP 102 96 98\r\na=rtpmap:102 H264/90000\r\n", ""},
        {"blank lines dropped, one line feed added", "v=0\n\n\nm=video 9 RTP/AVP 96 102\na=rtpmap:102 H264/90000",
         "v=0\nm=video 9 RTP/AVP 102 96\na=rtpmap:102 H264/90000\n", ""},
        {"already first: same text", "v=0\nm=video 9 RTP/AVP 102 96\na=rtpmap:102 H264/90000\n", "", ""},
        {"only the first of two video sections",
         "v=0\nm=video 9 RTP/AVP 96 102\na=rtpmap:102 H264/90000\nm=video 9 RTP/AVP 96 102\na=rtpmap:102 "
         "H264/90000\n",
         "v=0\nm=video 9 RTP/AVP 102 96\na=rtpmap:102 H264/90000\nm=video 9 RTP/AVP 96 102\na=rtpmap:102 "
         "H264/90000\n",
         ""},
        {"no video section", "v=0\nm=audio 9 RTP/AVP 111 102\na=rtpmap:102 H264/90000\n", "",
         "SDP modification failed: -1 \n"},
        {"no H264 in the video section", "v=0\nm=video 9 RTP/AVP 96\na=rtpmap:96 VP8/90000\n", "",
         "SDP modification failed: 1 \n"},
        // An rtpmap of another section maps that section's payload types, not the video line's.
        {"H264 only in the audio section before",
         "v=0\nm=audio 9 RTP/AVP 96 102\na=rtpmap:102 H264/90000\n"
         "m=video 9 RTP/AVP 96 102\na=rtpmap:96 VP8/90000\n",
         "", "SDP modification failed: 3 \n"},
        {"H264 only in the audio section after",
         "v=0\nm=video 9 RTP/AVP 96 102\na=rtpmap:96 VP8/90000\n"
         "m=audio 9 RTP/AVP 102\na=rtpmap:102 H264/90000\n",
         "", "SDP modification failed: 1 \n"},
        {"H264 mapped to a payload type the line does not offer",
         "v=0\nm=video 9 RTP/AVP 96 97\na=rtpmap:102 H264/90000\n", "", "SDP modification failed: 1 \n"},
        {"payload types that are not numbers", "v=0\nm=video 9 RTP/AVP abc 102\na=rtpmap:102 H264/90000\n", "",
         "SDP modification failed: 1 \n"},
        {"an rtpmap of no number", "v=0\nm=video 9 RTP/AVP x1 96\na=rtpmap:x1 H264/90000\n", "",
         "SDP modification failed: 1 \n"},
        {"a payload type over 127", "v=0\nm=video 9 RTP/AVP 96 300\na=rtpmap:300 H264/90000\n", "",
         "SDP modification failed: 1 \n"},
        {"the video line with three tokens", "v=0\nm=video 9 RTP/AVP\na=rtpmap:102 H264/90000\n", "",
         "SDP modification failed: 1 \n"},
        // Listed twice already: rewritten, the line would offer one payload type less.
        {"the line lists H264 twice", "v=0\nm=video 9 RTP/AVP 96 102 102\na=rtpmap:102 H264/90000\n", "",
         "would not offer the same payload types"},
        {"codec names compare in exact case", "v=0\nm=video 9 RTP/AVP 96 102\na=rtpmap:102 h264/90000\n", "",
         "SDP modification failed: 1 \n"},
        {"empty text", "", "", "SDP modification failed: -1 \n"},
    };
    for (Case const& c : cases) {
        QString result;
        std::string const log = test_support::textLoggedBy([&] { result = h264(c.in); });
        // A refused rewrite must hand the input back unchanged, so an empty expectation stands for
        // the input. The empty text fits this too, as both are empty.
        QString const expected = c.out.isEmpty() ? c.in : c.out;
        EXPECT_EQ(result.toStdString(), expected.toStdString()) << c.what;
        // The codec is logged on each run, refused ones included.
        EXPECT_NE(log.find("SDP modification: H264"), std::string::npos) << c.what;
        if (*c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        else
            EXPECT_EQ(log.find("SDP modification failed"), std::string::npos) << c.what << "\n" << log;
    }

    // Without a codec nothing happens, not even a log line.
    QString const sdp = QStringLiteral("v=0\nm=video 9 RTP/AVP 96 102\na=rtpmap:102 H264/90000");
    // The text lacks a final line feed on purpose: a run that split and rejoined the lines would
    // add one and fail the comparison.
    QString result;
    std::string const log = test_support::textLoggedBy([&] { result = channel::SDPModifier().run(sdp); });
    EXPECT_EQ(result, sdp);
    // The shorter search text matches both the opening line and the failure line.
    EXPECT_EQ(log.find("SDP modification"), std::string::npos);
}

// Real offers of webrtcbin, rewritten and checked by GStreamer's SDP parser: the payload order, each payload type
// once, every other line as it was, line ends kept.
TEST(SdpModifier, RealOffersStayValidDescriptions)
{
    test_support::TempFolder folder;
    QString const dir = QString::fromStdString(folder.str());
    QString output;
    ASSERT_TRUE(runPython("webrtc_offer.py", {dir}, output)) << output.toStdString();

    // The checker itself catches a video line that lists a payload type twice.
    QByteArray const sample = readFile(dir + "/h264-last.sdp");
    // Guards the replacement below: were the line different, nothing would be replaced and the
    // checker would be given an intact description.
    ASSERT_TRUE(sample.contains("m=video 9 UDP/TLS/RTP/SAVPF 96 98 102\r\n")) << sample.toStdString();
    QByteArray broken = sample;
    // 102 is put in front without being taken from the end, giving four entries for three payload
    // types.
    broken.replace("m=video 9 UDP/TLS/RTP/SAVPF 96 98 102\r\n", "m=video 9 UDP/TLS/RTP/SAVPF 102 96 98 102\r\n");
    writeFile(dir + "/broken.out", broken);
    EXPECT_FALSE(runPython("check_sdp.py", {dir + "/h264-last.sdp", dir + "/broken.out", "H264"}, output));
    // The script also counts as failed when it crashes, so its message has to show that the
    // duplicate was the reason.
    EXPECT_TRUE(output.contains("twice")) << output.toStdString();

    struct Case
    {
        char const* name;
        char const* videoLine; // the rewritten m=video line, CR LF left out
    };
    // The expected lines keep the other payload types in their offered order. Without H264 the
    // line stays 96 98, and that unchanged offer must pass the checker as well.
    std::vector<Case> const cases = {
        {"h264-middle", "m=video 9 UDP/TLS/RTP/SAVPF 102 96 98"},
        {"h264-last", "m=video 9 UDP/TLS/RTP/SAVPF 102 96 98"},
        {"h264-first", "m=video 9 UDP/TLS/RTP/SAVPF 100 96"},
        {"video-first", "m=video 9 UDP/TLS/RTP/SAVPF 127 98 96"},
        {"no-h264", "m=video 9 UDP/TLS/RTP/SAVPF 96 98"},
    };
    for (Case const& c : cases) {
        QString const original = dir + "/" + c.name + ".sdp";
        QString const rewritten = dir + "/" + c.name + ".out";
        QByteArray const offer = readFile(original);
        ASSERT_FALSE(offer.isEmpty()) << c.name;
        // Makes sure the offer has CR LF ends, otherwise the check that they are kept would prove
        // nothing.
        ASSERT_TRUE(offer.contains("\r\n")) << c.name;
        QByteArray result;
        std::string const log = test_support::textLoggedBy([&] { result = h264(QString::fromUtf8(offer)).toUtf8(); });
        // The ICE credentials of the description never reach the log.
        int const pwd = offer.indexOf("a=ice-pwd:");
        ASSERT_GE(pwd, 0) << c.name;
        // The prefix a=ice-pwd: is 10 characters long. With it at 200 and the carriage return at
        // 234, the password starts at 210 and has 234 - 200 - 10 = 24 characters.
        QByteArray const password = offer.mid(pwd + 10, offer.indexOf('\r', pwd) - pwd - 10);
        // An empty search text is found at position 0 of any log, so the next check would fail
        // without a leak.
        ASSERT_FALSE(password.isEmpty()) << c.name;
        EXPECT_EQ(log.find(password.toStdString()), std::string::npos) << c.name;
        // The line end is part of the search, so a further payload type after the expected ones
        // does not pass.
        EXPECT_TRUE(result.contains(QByteArray(c.videoLine) + "\r\n")) << c.name << "\n" << result.toStdString();
        writeFile(rewritten, result);
        EXPECT_TRUE(runPython("check_sdp.py", {original, rewritten, "H264"}, output))
            << c.name << ": " << output.toStdString();
    }
}
