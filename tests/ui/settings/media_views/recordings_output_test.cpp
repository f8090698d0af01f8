// What the Recordings tab sets is what the recorder writes: the pattern typed names the files ("X.mp4", "X_1.mp4"),
// each copy folder gets a byte-for-byte copy, the video bitrate typed reaches the movie (ffprobe), and GIF records
// a GIF.

#include "libcore/video/interfaces/i_core.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/media_views/files_views_fixture.h"

#include <QProcess>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace files_views_test {

namespace {

QString probe(QString const& file, QStringList const& what)
{
    QProcess ffprobe;
    QStringList arguments = {QStringLiteral("-v"), QStringLiteral("error")};
    arguments << what << QStringLiteral("-of") << QStringLiteral("csv=p=0") << file;
    ffprobe.start(QStringLiteral("ffprobe"), arguments);
    if (!ffprobe.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

} // namespace

class RecordingsOutput : public FilesViews
{
protected:
    // A recording of at least `ms` of the live output, started and stopped as the record button does; the files it
    // announced.
    QStringList record(int ms)
    {
        core::facade::Outputs& outputs = core()->outputs();
        // The spy must listen before recording starts, so that no announcement is missed.
        QSignalSpy saved(&outputs, &core::facade::Outputs::recordingSaved);
        qint64 recorded = 0;
        QMetaObject::Connection const time =
            QObject::connect(&outputs, &core::facade::Outputs::recordingTimeChanged, [&](qint64 at) { recorded = at; });
        EXPECT_TRUE(outputs.startRecording());
        // The wait follows the recorder's own time, not the wall clock: 3000 ms of recording may
        // take up to 23 seconds.
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return recorded >= ms; }, ms + 20000));
        // The lambda writes to a local by reference and has no context object to end the
        // connection, so it must be cut before this method returns.
        QObject::disconnect(time);
        EXPECT_TRUE(outputs.stopRecording());
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return saved.count() == 1; }, 30000));
        // A recording that was never announced gives an empty list, which the callers' ASSERT
        // lines stop on before indexing.
        return saved.isEmpty() ? QStringList() : saved.at(0).at(0).toStringList();
    }
};

TEST_F(RecordingsOutput, ThePageDecidesTheFilesTheRecorderWrites)
{
    video()->setRenderWhileHidden(true);
    QString const movies = folder("movies");
    QString const copies = folder("movie copies");
    settings().setOutputFolder(Files::Recordings, movies);
    settings().setCopyEnabled(Files::Recordings, true);
    settings().setCopyFolders(Files::Recordings, {copies});
    settings().setRecordingFormat(core::facade::Settings::RecordingFormat::Mp4);
    OutputFilesSection* const section = openFiles(Files::Recordings);
    retype(section->naming(), QStringLiteral("X"));
    auto* const bitrate =
        recordings->encoderBlock()->findChild<ui::controls::LineEdit*>(QStringLiteral("videoBitrate"));
    ASSERT_NE(bitrate, nullptr);

    struct Case
    {
        char const* bitrate;
        char const* file;
    } const cases[] = {{"1000", "X.mp4"}, {"6000", "X_1.mp4"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        retype(bitrate, QString::fromLatin1(c.bitrate));
        QStringList const files = record(3000);
        // The list holds the file in the output folder first, then its copy.
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(files.at(0), QDir(movies).filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(files.at(1), QDir(copies).filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), files.at(0), files.at(1)}), 0);
        // The field is in kbit/s and ffprobe reports bit/s. "1000" accepts 800,000 to 1,200,000
        // and "6000" accepts 4,800,000 to 7,200,000; the ranges do not overlap, so a rate that
        // ignored the field would fail a case.
        double const expected = QString::fromLatin1(c.bitrate).toDouble() * 1000.0;
        double const rate =
            probe(files.at(0), {"-select_streams", "v:0", "-show_entries", "stream=bit_rate"}).toDouble();
        EXPECT_NEAR(rate, expected, expected * 0.2);
    }

    // The arguments are the chosen index, GIF, and the one before it, MP4.
    emit recordings->formatList()->activated(1, 0);
    settle();
    EXPECT_FALSE(recordings->encoderBlock()->isEnabled());
    QStringList const gif = record(1000);
    ASSERT_FALSE(gif.isEmpty());
    // X.mp4 does not make this name taken, so the GIF gets no number.
    EXPECT_EQ(gif.at(0), QDir(movies).filePath(QStringLiteral("X.gif")));
    EXPECT_EQ(probe(gif.at(0), {"-show_entries", "format=format_name"}), QStringLiteral("gif"));
}

} // namespace files_views_test
