/*
 * Checks the recording settings from two sides: through a Recordings object, and through the store
 * beneath it, which RawRecordings and plain SQL read or fill directly. Tests write on one side and
 * look at the other, or build a second Recordings, because the constructor loads the stored values
 * and applies limits that the setters do not. The tests of one process share one store, so a value
 * left behind changes what later tests load; hence the deletions and resets at their ends. Checks
 * that need a new process or a store that cannot be opened start a DISABLED_ test in a child
 * process, which GoogleTest skips in a normal run.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/recordings.h"
#include "tests/libcore/settings/store_queries.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using core::settings::Recordings;
using core::settings::RecordingType;

namespace {

using settings_test::sql;

// The "recordings" object seen without the group: what an older version or another program left in it.
struct RawRecordings : test_support::StoredValues
{
    // The object is found by its name, so each short-lived RawRecordings() in the tests below
    // reaches the same stored values that Recordings reads and writes.
    RawRecordings() : StoredValues(QStringLiteral("recordings")) {}
};

// The names of the values stored on the root child "recordings", sorted, one line each.
QString storedNames()
{
    // Asks the database itself, so neither defaults nor cached values can show up here. The inner
    // query finds the object by name under parent 0, the root. An object without values gives an
    // empty string, which the first test relies on.
    return sql(QStringLiteral("SELECT name FROM value WHERE object_id = (SELECT id FROM object WHERE parent_id = 0 "
                              "AND field_name = 'recordings') ORDER BY name;"));
}

// Real folders to point the group at.
class Folders
{
public:
    // Returns the path it created, for direct use as a setting. mkpath also succeeds for a folder
    // that is already there. The check is an EXPECT because GoogleTest's ASSERT macros return
    // without a value and cannot be used in a function that returns one.
    QString make(QString const& name)
    {
        QString const path = QString::fromStdString(root_.str()) + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Builds the path and creates nothing, which gives the tests a well-formed path to a folder
    // that does not exist.
    QString missing(QString const& name) const { return QString::fromStdString(root_.str()) + "/" + name; }
    QString root() const { return QString::fromStdString(root_.str()); }

private:
    test_support::TempFolder root_;
};

// Runs first in this program, on the empty store the test wrapper gives it.
TEST(RecordingsSettings, AFirstStartGivesTheDefaultsAndWritesNothing)
{
    Recordings recordings;
    QString const movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QString const app = core::misc::helpers::wtoq(core::feature::manager()->appNameSystem());
    // Without this check an empty movies location would go unnoticed: both sides of the next
    // comparison could then agree on a path that begins with the separator.
    EXPECT_FALSE(movies.isEmpty());
    EXPECT_EQ(recordings.folder(), QDir::toNativeSeparators(movies + "/" + app));
    EXPECT_EQ(recordings.folder(), Recordings::defaultFolder());
    EXPECT_EQ(recordings.fileNamePattern(), QStringLiteral("My Recording"));
    EXPECT_EQ(recordings.type(), RecordingType::Mp4);
    EXPECT_FALSE(recordings.isDuplicateEnabled());
    EXPECT_TRUE(recordings.duplicateFolders().isEmpty());
    EXPECT_EQ(recordings.getEncoderSettings()->videoBitrate(), 3000u);

    // Constructing the group does add its object to the store, exactly one row under the root.
    // What must stay absent are values: a default is served from memory and gets no row of its
    // own.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = 0 AND field_name = 'recordings';")),
              QStringLiteral("1"));
    EXPECT_EQ(storedNames(), QString());
}

TEST(RecordingsSettings, StoredFormatsOutsideTheRangeReadAsMovie)
{
    // Each stored value is put in place before a new Recordings is built, because the check of the
    // range happens on loading. Codes 0 and 4 are kept, while -1, 3, 5 and 7 fall back to Mp4. The
    // text "gif" is not looked up as a name: it converts to the number 0 and therefore reads like
    // a stored 0.
    struct Case
    {
        QVariant stored;
        RecordingType expected;
    };
    Case const cases[] = {
        {7, RecordingType::Mp4}, {-1, RecordingType::Mp4}, {0, static_cast<RecordingType>(0)},
        {4, RecordingType::Gif}, {3, RecordingType::Mp4},  {QStringLiteral("gif"), static_cast<RecordingType>(0)},
        {5, RecordingType::Mp4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        RawRecordings raw;
        ASSERT_TRUE(raw.setValue(QStringLiteral("type"), c.stored));
        Recordings recordings;
        EXPECT_EQ(recordings.type(), c.expected);
    }
    // Removes the last stored code, so that the following tests load the default type again.
    RawRecordings().deleteValue(QStringLiteral("type"));
}

TEST(RecordingsSettings, SetTypeTakesAnyCodeButTheNextLoadDoesNot)
{
    // The setter compares with the current value and nothing else. Gif set twice signals once, and
    // 9, which is no known format, is accepted, kept in memory and written. The range is applied
    // by the next load, so a second Recordings reads the stored 9 as Mp4 while this one still
    // reports 9.
    Recordings recordings;
    QSignalSpy spy(&recordings, &Recordings::typeChanged);
    recordings.setType(RecordingType::Gif);
    recordings.setType(RecordingType::Gif);
    // An ASSERT, since reading the first signal below would run past the end of an empty spy.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<RecordingType>(), RecordingType::Gif);

    recordings.setType(static_cast<RecordingType>(9));
    EXPECT_EQ(recordings.type(), static_cast<RecordingType>(9));
    EXPECT_EQ(RawRecordings().getValue(QStringLiteral("type")).toInt(), 9);
    EXPECT_EQ(Recordings().type(), RecordingType::Mp4);
    // The object still holds 9, so this is a change and is written; the stored 9 does not outlive
    // the test.
    recordings.setType(RecordingType::Mp4);
}

TEST(RecordingsSettings, StoredCopyFoldersAreCutToFourAndMissingOnesDropped)
{
    Folders folders;
    QStringList six;
    for (int i = 0; i < 6; ++i)
        six << folders.make(QStringLiteral("copy%1").arg(i));

    RawRecordings raw;
    raw.setValue(QStringLiteral("duplicate_enabled"), true);
    raw.setValue(QStringLiteral("duplicate_folders"), six);
    {
        // The values were stored past the setters, and this constructor is what cuts them: copy0
        // to copy5 go in, copy0 to copy3 come out. The block ends the object's life before the
        // folders on disk change.
        Recordings recordings;
        EXPECT_EQ(recordings.duplicateFolders(), six.mid(0, 4));
    }

    // A folder that went away is dropped; one beyond the first four does not move up.
    QDir(six[1]).removeRecursively();
    {
        // The cut comes before the look at the disk. From copy0 to copy5 the first four are taken,
        // then the missing copy1 is dropped, which leaves three. In the opposite order copy4 would
        // have filled the gap.
        Recordings recordings;
        EXPECT_EQ(recordings.duplicateFolders(), (QStringList{six[0], six[2], six[3]}));
        // Loading writes nothing back.
        EXPECT_EQ(raw.getValue(QStringLiteral("duplicate_folders")).toStringList(), six);
    }

    // Set through the setter, six stay until the next start, and all six are written.
    six[1] = folders.make(QStringLiteral("copy1"));
    {
        // copy1 had to be made again first, because the setter drops folders that do not exist and
        // would have kept five.
        Recordings recordings;
        QSignalSpy spy(&recordings, &Recordings::duplicateListChanged);
        recordings.setDuplicateFolders(six);
        recordings.setDuplicateFolders(six); // signalled again although nothing changed
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(recordings.duplicateFolders(), six);
        EXPECT_EQ(raw.getValue(QStringLiteral("duplicate_folders")).toStringList(), six);
    }
    // The same six stored paths give four as soon as a new object loads them.
    EXPECT_EQ(Recordings().duplicateFolders(), six.mid(0, 4));
    raw.deleteValue(QStringLiteral("duplicate_folders"));
    raw.deleteValue(QStringLiteral("duplicate_enabled"));
}

TEST(RecordingsSettings, TheCopyFilterKeepsOrderAndDuplicatesAndMakesPathsAbsolute)
{
    Folders folders;
    QString const a = folders.make(QStringLiteral("a"));
    QString const b = folders.make(QStringLiteral("b"));
    QString const previous = QDir::currentPath();
    // Relative paths are resolved against the working folder, so it has to be the temporary root
    // before the setter sees "b".
    ASSERT_TRUE(QDir::setCurrent(folders.root()));

    Recordings recordings;
    // Copies must be on for the check below, as the getter returns an empty list while they are
    // off.
    recordings.setDuplicateEnabled(true);
    // Five entries go in. "b" becomes the absolute path of b, the missing folder and the empty
    // string are dropped, a stays, and the second b is kept although it now equals the first, so
    // the result is b, a, b.
    recordings.setDuplicateFolders({QStringLiteral("b"), folders.missing(QStringLiteral("gone")), a, QString(), b});
    EXPECT_EQ(recordings.duplicateFolders(), (QStringList{b, a, b}));

    // The working folder belongs to the whole process, so later tests would inherit the temporary
    // one.
    QDir::setCurrent(previous);
    recordings.setDuplicateFolders({});
    recordings.setDuplicateEnabled(false);
}

TEST(RecordingsSettings, WithCopiesOffTheListIsHiddenButKept)
{
    Folders folders;
    QString const a = folders.make(QStringLiteral("a"));
    Recordings recordings;
    QSignalSpy enabled(&recordings, &Recordings::duplicateEnabledChanged);
    // Set while copies are off: the getter hides the list, yet the setter has already written it.
    // Switching copies on then brings it back without a second call.
    recordings.setDuplicateFolders({a});
    EXPECT_TRUE(recordings.duplicateFolders().isEmpty());
    EXPECT_EQ(RawRecordings().getValue(QStringLiteral("duplicate_folders")).toStringList(), QStringList{a});

    recordings.setDuplicateEnabled(true);
    // The repeated call changes nothing and must not signal, unlike setDuplicateFolders, which
    // signals for an equal list too.
    recordings.setDuplicateEnabled(true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(recordings.duplicateFolders(), QStringList{a});
    recordings.setDuplicateEnabled(false);
    recordings.setDuplicateFolders({});
}

TEST(RecordingsSettings, SetFolderTakesOnlyExistingFoldersInAbsoluteForm)
{
    Folders folders;
    QString const upper = folders.make(QStringLiteral("Takes"));
    QString const lower = folders.make(QStringLiteral("takes"));
    QString const previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folders.root()));

    Recordings recordings;
    QString const before = recordings.folder();
    QSignalSpy spy(&recordings, &Recordings::folderChanged);

    // The steps build on each other, as every one starts from the folder the previous one left. A
    // refused path leaves the folder as it was and sends no signal.
    struct Step
    {
        QString requested;
        QString folder; // afterwards
        bool signalled;
    };
    Step const steps[] = {
        {folders.missing(QStringLiteral("nowhere")), before, false},
        {QString(), before, false},
        {QStringLiteral("Takes"), upper, true}, // relative to the working folder
        {upper, upper, false},
        {upper + QStringLiteral("/../Takes"), upper, false}, // the same folder, written otherwise
        {lower, lower, true},                                // differs in case only: another folder
    };
    for (auto const& s : steps) {
        SCOPED_TRACE(s.requested.toStdString());
        // Emptied for each step, so the count below belongs to this call alone.
        spy.clear();
        recordings.setFolder(s.requested);
        EXPECT_EQ(recordings.folder(), s.folder);
        ASSERT_EQ(spy.count(), s.signalled ? 1 : 0);
        if (s.signalled) {
            EXPECT_EQ(spy.at(0).at(0).toString(), s.folder);
        }
    }
    // The store holds the last accepted folder, in the absolute form that the getter also returns.
    EXPECT_EQ(RawRecordings().getValue(QStringLiteral("folder")).toString(), lower);
    EXPECT_EQ(Recordings().folder(), lower);

    QDir::setCurrent(previous);
    RawRecordings().deleteValue(QStringLiteral("folder"));
}

TEST(RecordingsSettings, SettersCompareCaseSensitivelyAndWriteOnlyChanges)
{
    Recordings recordings;
    QSignalSpy spy(&recordings, &Recordings::fileNamePatternChanged);
    // Setting the current value is no change, so no signal is sent and no key appears. The invalid
    // QVariant below tells a missing key from a stored empty text, and it holds because no earlier
    // test writes this key.
    recordings.setFileNamePattern(recordings.fileNamePattern());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(RawRecordings().getValue(QStringLiteral("file_name_pattern")).isValid());

    recordings.setFileNamePattern(QStringLiteral("Show"));
    recordings.setFileNamePattern(QStringLiteral("show"));
    // One signal for the default becoming "Show" and one for "Show" becoming "show"; a comparison
    // that ignored case would have stopped at one.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("show"));
    EXPECT_EQ(Recordings().fileNamePattern(), QStringLiteral("show"));
    RawRecordings().deleteValue(QStringLiteral("file_name_pattern"));
}

TEST(RecordingsSettings, TheEncoderValuesSitInTheRecordingsObject)
{
    // The encoder has no object of its own under this group: its keys lie beside "type" and
    // "folder". The key for the maximum is expected too, although neither call here sets it by
    // name.
    Recordings recordings;
    recordings.getEncoderSettings()->setVideoBitrate(25000);
    recordings.getEncoderSettings()->setAudioBitrate(192);
    QString const names = storedNames();
    EXPECT_TRUE(names.contains(QStringLiteral("video_bitrate"))) << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("max_video_bitrate"))) << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("audio_bitrate"))) << names.toStdString();
    EXPECT_EQ(Recordings().getEncoderSettings()->videoBitrate(), 25000u);
    // Puts the encoder values back, because every later Recordings in this process loads them from
    // the same object.
    recordings.getEncoderSettings()->resetToDefaults();
}

// A later start of the program reads what this one wrote.
TEST(RecordingsSettings, ValuesSurviveARestart)
{
    // Declared outside the block so that both folders still exist when the child loads the
    // settings; a copy folder that is gone would be dropped from the list there.
    Folders folders;
    QString const out = folders.make(QStringLiteral("out"));
    QString const copy = folders.make(QStringLiteral("copy"));
    {
        Recordings recordings;
        recordings.setFolder(out);
        recordings.setDuplicateFolders({copy});
        recordings.setDuplicateEnabled(true);
        recordings.setFileNamePattern(QStringLiteral("Evening show"));
        recordings.setType(RecordingType::Gif);
        recordings.getEncoderSettings()->setVideoBitrate(9000);
        recordings.getEncoderSettings()->setAudioBitrate(320);
    }
    // The DISABLED_ test is started by its full name. The folder paths differ from run to run, so
    // they travel to the child as environment variables, while the other expected values are
    // written out in both tests.
    test_support::runChild("RecordingsChild.DISABLED_ReadsWhatTheParentWrote",
                           {{QStringLiteral("VZ_EXPECT_FOLDER"), out}, {QStringLiteral("VZ_EXPECT_COPY"), copy}});
}

TEST(RecordingsChild, DISABLED_ReadsWhatTheParentWrote)
{
    Recordings recordings;
    EXPECT_EQ(recordings.folder(), qEnvironmentVariable("VZ_EXPECT_FOLDER"));
    EXPECT_EQ(recordings.duplicateFolders(), QStringList{qEnvironmentVariable("VZ_EXPECT_COPY")});
    EXPECT_TRUE(recordings.isDuplicateEnabled());
    EXPECT_EQ(recordings.fileNamePattern(), QStringLiteral("Evening show"));
    EXPECT_EQ(recordings.type(), RecordingType::Gif);
    EXPECT_EQ(recordings.getEncoderSettings()->videoBitrate(), 9000u);
    EXPECT_EQ(recordings.getEncoderSettings()->audioBitrate(), 320u);
}

// A store that cannot be opened refuses every write; no setter may then pretend the value was kept.
TEST(RecordingsSettings, ASetterWhoseWriteFailsReportsNothing)
{
    // The child works in a data folder of its own, so the store it spoils is not the one this
    // program uses.
    test_support::TempFolder dataHome;
    test_support::runChild("RecordingsChild.DISABLED_SettersOnAStoreThatCannotOpen",
                           QString::fromStdString(dataHome.str()));
}

TEST(RecordingsChild, DISABLED_SettersOnAStoreThatCannotOpen)
{
    // Must come before the first settings object, which would otherwise find a store that opens.
    // The macro ends this test if the helper fails, since a failed ASSERT inside the helper would
    // only leave the helper.
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());

    Folders folders;
    QString const out = folders.make(QStringLiteral("out"));
    Recordings recordings;
    auto* encoder = recordings.getEncoderSettings();
    QSignalSpy folder_(&recordings, &Recordings::folderChanged);
    QSignalSpy list(&recordings, &Recordings::duplicateListChanged);
    QSignalSpy enabled(&recordings, &Recordings::duplicateEnabledChanged);
    QSignalSpy pattern(&recordings, &Recordings::fileNamePatternChanged);
    QSignalSpy type(&recordings, &Recordings::typeChanged);
    QSignalSpy video(encoder, &core::settings::Encoder::videoBitrateChanged);
    QSignalSpy audio(encoder, &core::settings::Encoder::audioBitrateChanged);

    // The folder exists, so a refusal can come only from the failed write and not from the check
    // of the path. The other values differ from the defaults, for example 9000 against 3000 and 10
    // against 90, so no setter can stop early because nothing changed.
    recordings.setFolder(out);
    recordings.setDuplicateFolders({out});
    recordings.setDuplicateEnabled(true);
    recordings.setFileNamePattern(QStringLiteral("lost"));
    recordings.setType(RecordingType::Gif);
    encoder->setVideoBitrate(9000);
    encoder->setAudioBitrate(320);
    encoder->setAudioBitrateType(core::media::encoder::AACBitrateType::Variable);
    encoder->setAudioSoundQualityForVBR(10);

    for (auto* spy : {&folder_, &list, &enabled, &pattern, &type, &video, &audio})
        EXPECT_EQ(spy->count(), 0);
    // A value is taken over in memory only once its write has succeeded, so after the failed
    // writes the getters still return the defaults. For the bitrate type and the VBR quality,
    // which have no spy here, this is the check.
    EXPECT_EQ(recordings.folder(), Recordings::defaultFolder());
    EXPECT_FALSE(recordings.isDuplicateEnabled());
    EXPECT_EQ(recordings.fileNamePattern(), Recordings::defaultFileNamePattern());
    EXPECT_EQ(recordings.type(), RecordingType::Mp4);
    EXPECT_EQ(encoder->videoBitrate(), 3000u);
    EXPECT_EQ(encoder->audioBitrate(), 128u);
    EXPECT_EQ(encoder->audioBitrateType(), core::media::encoder::AACBitrateType::Constant);
    EXPECT_EQ(encoder->audioSoundQualityForVBR(), 90u);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
