#include "libcore/video/interfaces/i_core.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/settings/media_views/files_views_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace files_views_test {

namespace {

char const* groupOf(Files files)
{
    return files == Files::Recordings ? "recordings" : "snapshots";
}

} // namespace

class FilesViewsBoth : public FilesViews, public ::testing::WithParamInterface<Files>
{
};

// With copying on, the rows list the stored folders; four (the most the store keeps) leave the add button off until
// a row is deleted. Clearing "Save Copy" hides the rows and the button and keeps the list; a change of the switch
// made elsewhere shows at once.
TEST_P(FilesViewsBoth, CopyRowsFollowTheSwitchAndTheStoredList)
{
    Files const files = GetParam();
    QStringList const four = {folder("a"), folder("b"), folder("c"), folder("d")};
    settings().setCopyEnabled(files, true);
    settings().setCopyFolders(files, four);
    OutputFilesSection* const section = openFiles(files);
    EXPECT_TRUE(section->saveCopy()->isChecked());
    EXPECT_EQ(rowPaths(section), four);
    EXPECT_TRUE(section->addButton()->isVisible());
    EXPECT_FALSE(section->addButton()->isEnabled()) << "four stored";
    for (Path* const row : section->copyRows()) {
        EXPECT_TRUE(row->deleteButton()->isVisible());
        EXPECT_FALSE(row->folderButton()->isVisible());
    }

    test_support::pointerClick(section->copyRows().at(1)->deleteButton());
    settle();
    QStringList const three = {four[0], four[2], four[3]};
    EXPECT_EQ(rowPaths(section), three);
    EXPECT_EQ(settings().copyFolders(files), three);
    EXPECT_TRUE(storedHolds(groupOf(files), "duplicate_folders", four[2]));
    EXPECT_FALSE(storedHolds(groupOf(files), "duplicate_folders", four[1]));
    EXPECT_TRUE(section->addButton()->isEnabled()) << "room for one more";

    test_support::pointerClick(section->saveCopy());
    settle();
    EXPECT_FALSE(settings().isCopyEnabled(files));
    EXPECT_TRUE(section->copyRows().isEmpty());
    EXPECT_FALSE(section->addButton()->isVisible());
    test_support::pointerClick(section->saveCopy());
    settle();
    EXPECT_EQ(rowPaths(section), three) << "the list was kept while copying was off";

    settings().setCopyEnabled(files, false);
    settle();
    EXPECT_FALSE(section->saveCopy()->isChecked());
    EXPECT_TRUE(section->copyRows().isEmpty());
    settings().setCopyEnabled(files, true);
    settle();
    EXPECT_TRUE(section->saveCopy()->isChecked());
    EXPECT_EQ(rowPaths(section), three);

    // Deleting a folder listed twice removes both entries.
    settings().setCopyFolders(files, {four[0], four[2], four[0]});
    settle();
    ASSERT_EQ(section->copyRows().size(), 3);
    test_support::pointerClick(section->copyRows().at(0)->deleteButton());
    settle();
    EXPECT_EQ(settings().copyFolders(files), QStringList{four[2]});
    EXPECT_EQ(rowPaths(section), QStringList{four[2]});

    // With copying off the stored list reads empty, and the add button starts enabled.
    settings().setCopyFolders(files, four);
    settings().setCopyEnabled(files, false);
    OutputFilesSection* const again = openFiles(files);
    EXPECT_FALSE(again->saveCopy()->isChecked());
    EXPECT_TRUE(again->addButton()->isEnabled());
    EXPECT_FALSE(again->addButton()->isVisible());
}

// The folder dialog adds a copy folder once; cancelling adds nothing; the save-to folder may be a copy folder too;
// the fourth folder turns the button off.
TEST_P(FilesViewsBoth, TheAddButtonAddsEachChosenFolderOnce)
{
    Files const files = GetParam();
    QString const saveTo = folder("out");
    settings().setOutputFolder(files, saveTo);
    settings().setCopyEnabled(files, true);
    settings().setCopyFolders(files, {});
    OutputFilesSection* const section = openFiles(files);
    EXPECT_EQ(section->saveTo()->path(), saveTo);
    EXPECT_FALSE(section->saveTo()->deleteButton()->isVisible());

    QString const first = folder("copies one");
    QString const second = folder("copies two");
    QString const third = folder("copies three");
    struct Case
    {
        char const* what;
        QString typed;
        QStringList rows;
        bool addEnabled;
    } const cases[] = {
        {"cancelled", QString(), {}, true},
        {"a folder", first, {first}, true},
        {"the same again", first, {first}, true},
        {"the save-to folder", saveTo, {first, saveTo}, true},
        {"a third", second, {first, saveTo, second}, true},
        {"the fourth", third, {first, saveTo, second, third}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FileDialogAnswer answer;
        {
            auto const typing = test_support::answerFileDialog(c.typed, answer);
            test_support::pointerClick(section->addButton()->textButton());
            ASSERT_TRUE(test_support::eventuallyRunningEvents(
                [&] { return answer.answered && !test_support::openFileDialog(); }));
        }
        settle();
        EXPECT_EQ(answer.openedIn, QDir::homePath()) << "the dialog starts in the home folder";
        EXPECT_EQ(rowPaths(section), c.rows);
        EXPECT_EQ(settings().copyFolders(files), c.rows);
        EXPECT_EQ(section->addButton()->isEnabled(), c.addEnabled);
    }

    // A row's own path button picks another folder in its place; the save-to row picks the output folder.
    QString const other = folder("elsewhere");
    for (Path* const row : {section->copyRows().at(0), section->saveTo()}) {
        test_support::FileDialogAnswer answer;
        auto const typing = test_support::answerFileDialog(other, answer);
        test_support::pointerClick(row->pathButton());
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return answer.answered && !test_support::openFileDialog(); }));
        settle();
    }
    EXPECT_EQ(settings().copyFolders(files), (QStringList{other, saveTo, second, third}));
    EXPECT_EQ(settings().outputFolder(files), other);
    EXPECT_TRUE(storedHolds(groupOf(files), "folder", other));
}

// Each keystroke stores the field's text; an emptied field stores the pattern the page was opened with and stays
// empty.
TEST_P(FilesViewsBoth, TheNamingFieldStoresWhatIsTypedAndThePlaceholderWhenEmptied)
{
    Files const files = GetParam();
    settings().setFileNamePattern(files, QStringLiteral("Opened With"));
    OutputFilesSection* const section = openFiles(files);
    ui::controls::LineEdit* const field = section->naming();
    EXPECT_EQ(field->text(), QStringLiteral("Opened With"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Opened With"));
    struct Case
    {
        QString typed;
        QString stored;
    } const cases[] = {
        {"X", "X"},
        {"", "Opened With"},
        {"../../x", "../../x"},
        {QString::fromUtf8("Запись 東京"), QString::fromUtf8("Запись 東京")},
        {QString(300, 'y'), QString(300, 'y')},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        retype(field, c.typed);
        EXPECT_EQ(field->text(), c.typed);
        EXPECT_EQ(settings().fileNamePattern(files), c.stored);
        EXPECT_TRUE(storedHolds(groupOf(files), "file_name_pattern", c.stored));
    }
}

INSTANTIATE_TEST_SUITE_P(BothPages, FilesViewsBoth, ::testing::Values(Files::Recordings, Files::Snapshots),
                         [](::testing::TestParamInfo<Files> const& info) {
                             return std::string(info.param == Files::Recordings ? "Recordings" : "Snapshots");
                         });

// MP4 and GIF store 3 and 4, and the encoder's bitrates are off while GIF is chosen; a page opened anew shows the
// stored format.
TEST_F(FilesViews, TheFormatListStoresTheRecordingFormat)
{
    settings().setRecordingFormat(core::facade::Settings::RecordingFormat::Mp4);
    openFiles(Files::Recordings);
    ui::controls::ComboBox* const formats = recordings->formatList();
    ASSERT_EQ(formats->count(), 2);
    EXPECT_EQ(formats->itemText(0), QStringLiteral("MP4"));
    EXPECT_EQ(formats->itemText(1), QStringLiteral("GIF"));
    EXPECT_EQ(formats->currentIndex(), 0);
    EXPECT_TRUE(recordings->encoderBlock()->isEnabled());
    emit formats->activated(1, 0);
    settle();
    EXPECT_EQ(settings().recordingFormat(), core::facade::Settings::RecordingFormat::Gif);
    EXPECT_TRUE(storedHex("recordings", "type").endsWith(QStringLiteral("00000004")));
    EXPECT_FALSE(recordings->encoderBlock()->isEnabled());
    openFiles(Files::Recordings);
    EXPECT_EQ(recordings->formatList()->currentIndex(), 1);
    EXPECT_FALSE(recordings->encoderBlock()->isEnabled());
    emit recordings->formatList()->activated(0, 1);
    settle();
    EXPECT_TRUE(storedHex("recordings", "type").endsWith(QStringLiteral("00000003")));
    EXPECT_TRUE(recordings->encoderBlock()->isEnabled());
}

// The delay list offers the three countdowns and stores the one chosen; a page opened anew selects it.
TEST_F(FilesViews, TheDelayListStoresTheShutterDelay)
{
    ASSERT_TRUE(settings().setSnapshotDelay(0));
    openFiles(Files::Snapshots);
    ui::controls::ComboBox* const delays = snapshots->delayList();
    ASSERT_EQ(delays->count(), 3);
    QStringList texts;
    for (int i = 0; i < delays->count(); ++i)
        texts << delays->itemText(i);
    EXPECT_EQ(texts, (QStringList{"Immediate", "3 seconds", "5 seconds"}));
    EXPECT_EQ(delays->currentIndex(), 0);
    struct Case
    {
        int index;
        int stored;
    } const cases[] = {{1, 3000}, {2, 5000}, {0, 0}, {1, 3000}};
    for (Case const& c : cases) {
        emit snapshots->delayList()->activated(c.index, snapshots->delayList()->currentIndex());
        settle();
        EXPECT_EQ(settings().snapshotDelay(), c.stored);
        openFiles(Files::Snapshots);
        EXPECT_EQ(snapshots->delayList()->currentIndex(), c.index);
    }
    EXPECT_FALSE(settings().setSnapshotDelay(4000)) << "a delay the list does not offer is refused";
    EXPECT_EQ(settings().snapshotDelay(), 3000);
}

// An arrow key on the closed delay list, its field focused as a click leaves it, stores the delay the list then
// shows, and a page opened anew shows the same.
TEST_F(FilesViews, AnArrowKeyOnTheClosedDelayListStoresTheDelayItShows)
{
    ASSERT_TRUE(settings().setSnapshotDelay(0));
    openFiles(Files::Snapshots);
    struct Step
    {
        int key;
        QString shown;
        int stored;
    } const steps[] = {{Qt::Key_Down, "3 seconds", 3000},
                       {Qt::Key_Down, "5 seconds", 5000},
                       {Qt::Key_Down, "5 seconds", 5000},
                       {Qt::Key_Up, "3 seconds", 3000}};
    for (Step const& step : steps) {
        ui::controls::ComboBox* const delays = snapshots->delayList();
        auto* const field = delays->findChild<ui::controls::LineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key(step.key));
        settle();
        EXPECT_FALSE(delays->isPopupVisible());
        EXPECT_EQ(field->text(), step.shown);
        EXPECT_EQ(settings().snapshotDelay(), step.stored);
        openFiles(Files::Snapshots);
        EXPECT_EQ(snapshots->delayList()->currentText(), step.shown);
    }
}

// What the page sets is what the snapshotter writes: the typed pattern gives one plain file in the chosen folder,
// numbered when taken, and a byte-for-byte copy in each copy folder.
TEST_F(FilesViews, SnapshotsGoWhereThePageSaysUnderThePatternTyped)
{
    video()->setRenderWhileHidden(true);
    ASSERT_TRUE(settings().setSnapshotDelay(0));
    QString const shots = folder("shots");
    QString const copies = folder("shot copies");
    settings().setOutputFolder(Files::Snapshots, shots);
    settings().setCopyEnabled(Files::Snapshots, true);
    settings().setCopyFolders(Files::Snapshots, {copies});
    OutputFilesSection* const section = openFiles(Files::Snapshots);

    core::facade::Outputs& outputs = core()->outputs();
    struct Case
    {
        QString typed;
        QString file;
    } const cases[] = {
        {"X", "X.jpg"},
        {"X", "X_1.jpg"},
        {"../../x", "x.jpg"},
        {"/x", "x_1.jpg"},
        {"a/b", "ab.jpg"},
        {".x", "x_2.jpg"},
        {QString::fromUtf8("a\x01"
                           "b\x1b"
                           "c"),
         "abc.jpg"},
        {QString::fromUtf8("Запись 東京"), QString::fromUtf8("Запись 東京.jpg")},
        {QString(300, 'y'), QString(239, 'y') + ".jpg"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file.left(20).toStdString());
        retype(section->naming(), c.typed);
        QSignalSpy taken(&outputs, &core::facade::Outputs::snapshotTaken);
        ASSERT_TRUE(outputs.takeSnapshot());
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return taken.count() == 1; }, 20000));
        QString const file = taken.at(0).at(0).toString();
        EXPECT_EQ(file, QDir(shots).filePath(c.file));
        QString const copy = QDir(copies).filePath(c.file);
        ASSERT_TRUE(QFileInfo(copy).isFile());
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), file, copy}), 0);
    }
    // Nothing was written beside the two folders.
    QStringList entries = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_FALSE(entries.contains(QStringLiteral("x.jpg")));
    EXPECT_EQ(QDir(shots).entryList(QDir::Files).size(), int(std::size(cases)));
}

// A folder that vanished after it was chosen is made again and gets the snapshot; one that cannot be made (a file
// stands in its place or in its path) gives the snapshotter's failure, with the file it was to write and the
// system's cause.
TEST_F(FilesViews, AVanishedFolderIsMadeAgainAndABlockedOneShowsTheFailure)
{
    video()->setRenderWhileHidden(true);
    ASSERT_TRUE(settings().setSnapshotDelay(0));
    settings().setCopyEnabled(Files::Snapshots, false);
    OutputFilesSection* const section = openFiles(Files::Snapshots);
    retype(section->naming(), QStringLiteral("Shot"));
    core::facade::Outputs& outputs = core()->outputs();

    QString const gone = folder("gone/deeper");
    settings().setOutputFolder(Files::Snapshots, gone);
    ASSERT_TRUE(QDir(QDir(home).filePath("gone")).removeRecursively());
    QSignalSpy taken(&outputs, &core::facade::Outputs::snapshotTaken);
    ASSERT_TRUE(outputs.takeSnapshot());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return taken.count() == 1; }, 20000));
    EXPECT_EQ(taken.at(0).at(0).toString(), QDir(gone).filePath(QStringLiteral("Shot.jpg")));

    struct Case
    {
        char const* what;
        QString blocked;
        QString target;
    } const cases[] = {
        {"a file in its place", folder("blocked"), folder("blocked")},
        {"a file in its path", folder("blocked path"), folder("blocked path/inner")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        settings().setOutputFolder(Files::Snapshots, c.target);
        ASSERT_TRUE(QDir(c.blocked).removeRecursively());
        ASSERT_TRUE(test_support::writeFile(c.blocked, "not a folder"));
        QSignalSpy failed(&outputs, &core::facade::Outputs::snapshotFailed);
        ASSERT_TRUE(outputs.takeSnapshot());
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return failed.count() == 1; }, 20000));
        EXPECT_EQ(failed.at(0).at(0).toString(), QDir(c.target).filePath(QStringLiteral("Shot.jpg")));
        EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("Not a directory"));
    }
}

} // namespace files_views_test
