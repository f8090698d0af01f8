// Writing title packages: what the archive holds as outside tools see it, reading it back, and saves that fail.

#include "libcore/video/titles/loader.h"
#include "libcore/video/titles/saver.h"

#include "tests/libcore/video/titles/package/title_package_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace saver_test {

using namespace core::video::lower_third;
using namespace title_package_fixtures;

// Returns the bytes that unzip -p sends to standard output, so they can be compared with what a
// test put in. A failed run is recorded with EXPECT, since gtest's ASSERT macros cannot be used in
// a function that returns a value; the caller then goes on with whatever output there was.
QByteArray unzipEntry(QString const& archive, QString const& entry)
{
    ProcessResult const result = runProgram(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    return result.output;
}

// QColor's comparison takes in alpha, so a lost opacity shows up under textColor or
// backgroundColor. The font is compared by family, style and weight and not as a whole QFont, as
// these are the font keys a title block of the description holds.
void expectSameBlock(Title const& read, Title const& written)
{
    EXPECT_EQ(read.rectPosition, written.rectPosition);
    EXPECT_EQ(read.textColor, written.textColor);
    EXPECT_EQ(read.backgroundColor, written.backgroundColor);
    EXPECT_EQ(read.font.family(), written.font.family());
    EXPECT_EQ(read.font.style(), written.font.style());
    EXPECT_EQ(read.font.weight(), written.font.weight());
    EXPECT_EQ(read.text, written.text);
    EXPECT_EQ(read.align, written.align);
}

// data is the picture with its placeholders filled in, sourceData belongs to the form before that.
// Comparing both, along with the four flags, catches a save that flattens placeholders into plain
// values even where the drawn picture stays the same.
void expectSameSvg(SvgFile const& read, SvgFile const& written)
{
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.data, written.data);
    EXPECT_EQ(read.sourceData, written.sourceData);
    EXPECT_EQ(read.hasTitleBackgroundColor, written.hasTitleBackgroundColor);
    EXPECT_EQ(read.hasTitleBackgroundOpacity, written.hasTitleBackgroundOpacity);
    EXPECT_EQ(read.hasSubtitleBackgroundColor, written.hasSubtitleBackgroundColor);
    EXPECT_EQ(read.hasSubtitleBackgroundOpacity, written.hasSubtitleBackgroundOpacity);
}

// A package with placeholders in its general SVG and in one of two frames, read by our own reader.
struct ReadPackage
{
    MetaInfo metaInfo;
    AnimationFiles frames;
};

// Starts from validMeta() and changes what a round trip could easily lose: a custom animation with
// two timed frames, a text with non-ASCII letters and markup characters, and an opacity of 0.25.
// Failures here are recorded without stopping, so the caller must check the number of frames
// before it relies on the result.
ReadPackage readSample(QString const& folder)
{
    QJsonObject meta = validMeta();
    meta["animation-type"] = "custom";
    meta["rect-position"] = QJsonArray{0.125, 0.75, 0.5, 0.2};
    meta["animation-files"] = QJsonArray{QJsonObject{{"svg-file", "frames/0001.svg"}, {"timestamp-ms", 40}},
                                         QJsonObject{{"svg-file", "frames/0002.svg"}, {"timestamp-ms", 1040}}};
    // toObject() gives a copy, so the changed block has to be put back into meta below; without
    // that the new text and opacity would be lost.
    QJsonObject title = meta["title"].toObject();
    title["text"] = QString::fromUtf8("Zoë & Ørjan <live>");
    title["text-opacity"] = 0.25;
    meta["title"] = title;
    QString const path = folder + QStringLiteral("/sample.vzlt2");
    EXPECT_TRUE(writePackage(
        path, json(meta),
        {{"general.svg", placeholderSvg()}, {"frames/0001.svg", redBlueSvg()}, {"frames/0002.svg", placeholderSvg()}}));
    Loader loader(nullptr, false);
    EXPECT_TRUE(loader.load(path));
    return {loader.getMetaInfo(), loader.getAnimationSvgFiles()};
}

// The sample goes through the loader, then the saver, and the new archive is judged twice: first
// by zipinfo, unzip and Python, then by the loader. Checking with our own reader alone would miss
// a mistake that reader and writer share.
TEST(TitlePackageSaver, WritesAPackageOutsideToolsAcceptAndTheReaderReadsBack)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    ReadPackage const sample = readSample(base);
    ASSERT_EQ(sample.frames.size(), 2u);
    QString const path = base + QStringLiteral("/saved.vzlt2");
    Saver saver;
    ASSERT_TRUE(saver.save(path, sample.metaInfo, sample.frames, sample.metaInfo.generalSvgFile));

    // Every entry stored, the description first, the pictures in order, no folder entries.
    ProcessResult const info = runProgram(QStringLiteral("zipinfo"), {QStringLiteral("-v"), path});
    // The checks below parse this listing, so the test stops here when zipinfo fails.
    ASSERT_EQ(info.exitCode, 0) << info.errors.toStdString();
    QString const text = QString::fromUtf8(info.output);
    QStringList names;
    // In the verbose listing a numbered heading is followed by a line of dashes, a blank line and
    // the indented entry name. The capture ends at the first white space, which is enough because
    // the names used here have none.
    QRegularExpression const entry(QStringLiteral("Central directory entry #\\d+:\\s*\\n-+\\s*\\n\\s*(\\S+)"));
    // The loop header has no step of its own: match.next() in the body moves the iterator on.
    for (auto match = entry.globalMatch(text); match.hasNext();)
        names << match.next().captured(1);
    EXPECT_EQ(names, (QStringList{"meta-info.json", "general.svg", "frames/0001.svg", "frames/0002.svg"}))
        << text.toStdString();
    // Four matches for four entries, so none of them is compressed. The run of spaces is part of
    // zipinfo's column layout and has to match exactly.
    EXPECT_EQ(text.count(QStringLiteral("compression method:                             none (stored)")), 4)
        << text.toStdString();
    for (QString const& name : names)
        EXPECT_FALSE(name.endsWith('/'));

    // With -t unzip reads the entries and checks their data against the stored checksums, which
    // the listing above does not do.
    ProcessResult const test = runProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();

    QByteArray const metaBytes = unzipEntry(path, QStringLiteral("meta-info.json"));
    // A JSON parser other than Qt's reads the description from its standard input and exits with
    // an error if it is malformed.
    ProcessResult const tool = runProgram(QStringLiteral("/usr/bin/python3"), {"-m", "json.tool"}, metaBytes);
    EXPECT_EQ(tool.exitCode, 0) << tool.errors.toStdString();
    QJsonObject const written = QJsonDocument::fromJson(metaBytes).object();
    QStringList keys = written.keys();
    keys.sort();
    // The whole list is compared, so a key that is added to the description fails the test just as
    // a missing one does. Sorting both sides keeps the order of keys out of it.
    EXPECT_EQ(keys, (QStringList{"animation-files", "animation-type", "auto-turn-off-after-sec", "name",
                                 "rect-position", "show-subtitle", "subtitle", "svg-file", "text-scrolling", "title"}));
    QStringList blockKeys = written["title"].toObject().keys();
    blockKeys.sort();
    EXPECT_EQ(blockKeys, (QStringList{"align", "background-color", "background-opacity", "font-family", "font-style",
                                      "font-weight", "rect-position", "text", "text-color", "text-opacity"}));
    // The sample's package spelled this "#FFFFFF". Colours are written in lower case and without
    // alpha; the 0.25 goes into "text-opacity" instead.
    EXPECT_EQ(written["title"]["text-color"].toString(), "#ffffff");
    EXPECT_EQ(written["title"]["background-color"].toString(), "#1e88e5");
    EXPECT_EQ(written["title"]["font-weight"].toString(), "bold");
    EXPECT_EQ(written["animation-type"].toString(), "custom");
    EXPECT_EQ(written["animation-files"].toArray().size(), 2);
    // Index 1 is the second frame, so this checks that times stay with their frames as well as
    // that they are written.
    EXPECT_EQ(written["animation-files"][1]["timestamp-ms"].toInt(), 1040);
    // Qt's indented form.
    EXPECT_TRUE(metaBytes.startsWith("{\n    \"")) << metaBytes.left(20).toStdString();

    // The pictures as their package held them: placeholders written back, the plain one byte for byte.
    EXPECT_EQ(unzipEntry(path, "general.svg"), placeholderSvg());
    EXPECT_EQ(unzipEntry(path, "frames/0001.svg"), redBlueSvg());
    EXPECT_EQ(unzipEntry(path, "frames/0002.svg"), placeholderSvg());
    // The loaded picture really had its placeholders filled in, so the saver cannot have got them
    // back by copying data. The block's opacity of 0.5 becomes 32768 of 65535 as a 16-bit colour
    // alpha, which prints as 0.500008.
    EXPECT_TRUE(sample.metaInfo.generalSvgFile.data.contains("0.500008"));

    Loader loader(nullptr, false);
    ASSERT_TRUE(loader.load(path));
    MetaInfo const back = loader.getMetaInfo();
    expectSameBlock(back.title, sample.metaInfo.title);
    expectSameBlock(back.subtitle, sample.metaInfo.subtitle);
    expectSameSvg(back.generalSvgFile, sample.metaInfo.generalSvgFile);
    EXPECT_EQ(back.rectPosition, sample.metaInfo.rectPosition);
    EXPECT_EQ(back.name, sample.metaInfo.name);
    EXPECT_EQ(back.animationType, sample.metaInfo.animationType);
    EXPECT_EQ(back.textScrolling, sample.metaInfo.textScrolling);
    EXPECT_EQ(back.autoTurnOffAfterSec, sample.metaInfo.autoTurnOffAfterSec);
    EXPECT_EQ(back.showSubtitle, sample.metaInfo.showSubtitle);
    EXPECT_EQ(back.hasCustomAnimation, sample.metaInfo.hasCustomAnimation);
    // The path belongs to the archive that was loaded and is not part of the description, so it is
    // compared with the new path and not with the sample's.
    EXPECT_EQ(back.vzlt2Path, path);
    AnimationFiles const frames = loader.getAnimationSvgFiles();
    // The loop below indexes sample.frames with this count, so a difference has to stop the test
    // first.
    ASSERT_EQ(frames.size(), 2u);
    for (size_t i = 0; i < frames.size(); ++i) {
        expectSameSvg(frames[i], sample.frames[i]);
        EXPECT_EQ(frames[i].timestampMs, sample.frames[i].timestampMs);
    }
}

// Saves a MetaInfo built by hand, with values the description has no word for and fields it does
// not carry. Such values are left out of the file without failing the save; what that means for
// the reader depends on the key, as the two loads at the end show.
TEST(TitlePackageSaver, ValuesWithoutANameAreLeftOutAndReadAsDefaults)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/odd.vzlt2");
    MetaInfo metaInfo;
    metaInfo.rectPosition = {0.1, 0.9, 0.5, 0.2};
    // This and the next two fields are set away from what a fresh load gives, so that any of them
    // reaching the file would be noticed below.
    metaInfo.id = 12;
    metaInfo.enabled = true;
    metaInfo.vzlt2Path = QStringLiteral("/somewhere/else.vzlt2");
    for (Title* block : {&metaInfo.title, &metaInfo.subtitle}) {
        block->rectPosition = {0.1, 0.5, 0.8, 0.4};
        block->textColor = QColor(10, 20, 30);
        block->backgroundColor = QColor(40, 50, 60);
        block->font.setFamily("Roboto");
        block->font.setWeight(60); // between demi-bold and bold: no name
        // 7 is cast in as an alignment without a name. The subtitle gets a real one after the
        // loop, which leaves the title as the one block that cannot be read back.
        block->align = TextAlign(7);
    }
    metaInfo.subtitle.align = TextAlign::Right;
    metaInfo.generalSvgFile.name = QStringLiteral("background.svg");
    metaInfo.generalSvgFile.data = redBlueSvg();
    ASSERT_TRUE(Saver().save(path, metaInfo, {}, metaInfo.generalSvgFile));

    QJsonObject const written = QJsonDocument::fromJson(unzipEntry(path, "meta-info.json")).object();
    EXPECT_FALSE(written["title"].toObject().contains("font-weight"));
    EXPECT_FALSE(written["title"].toObject().contains("align"));
    for (char const* key : {"id", "enabled", "visible", "vzlt2-path", "has-custom-animation"})
        EXPECT_FALSE(written.contains(key)) << key;
    EXPECT_EQ(written["animation-files"].toArray().size(), 0);

    // The block without an alignment cannot be read back; the weight alone would read as normal.
    Loader loader(nullptr, false);
    EXPECT_FALSE(loader.load(path));
    // Mending the alignment alone is enough for the load to succeed. The weight is still 60 and
    // still left out, so the missing "font-weight" is what the next checks see. The save also
    // overwrites the archive of the first attempt.
    metaInfo.title.align = TextAlign::Center;
    ASSERT_TRUE(Saver().save(path, metaInfo, {}, metaInfo.generalSvgFile));
    ASSERT_TRUE(loader.load(path));
    // 50 is QFont::Normal on the weight scale used here, not the 60 that was saved.
    EXPECT_EQ(loader.getMetaInfo().title.font.weight(), 50);
    // The saved MetaInfo had 12; as the file holds no id, the loader reports -1.
    EXPECT_EQ(loader.getMetaInfo().id, -1);
    EXPECT_EQ(loader.getGeneralSvgFile().data, redBlueSvg());
}

// One Saver is used for all the cases, so a good save after a failed one also shows that the
// failure leaves nothing behind in it. The cases share one folder, and its final listing depends
// on all of them.
TEST(TitlePackageSaver, AFailedSaveLeavesNoFileAndKeepsWhatWasThere)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    MetaInfo metaInfo;
    metaInfo.generalSvgFile.name = QStringLiteral("general.svg");
    metaInfo.generalSvgFile.data = redBlueSvg();
    // This frame has the same entry name as the general picture. Passing it to save() is how the
    // cases below make a save fail while the archive is being filled.
    AnimationFile clash;
    clash.name = QStringLiteral("general.svg");
    clash.data = redBlueSvg();
    clash.timestampMs = 10;

    Saver saver;
    {
        // Two entries of one name: the archive cannot be made whole.
        QString const path = base + QStringLiteral("/clash.vzlt2");
        auto const records = test_support::recordsLoggedBy(
            [&] { EXPECT_FALSE(saver.save(path, metaInfo, {clash}, metaInfo.generalSvgFile)); });
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(recordsWith(records, "Can not add an entry").empty()) << allTexts(records);
    }
    {
        // The old package stays until a new one is whole.
        QString const path = base + QStringLiteral("/kept.vzlt2");
        ASSERT_TRUE(saver.save(path, metaInfo, {}, metaInfo.generalSvgFile));
        // The description is kept as bytes, since the failed save carries another name and would
        // change them if it reached the target.
        QByteArray const before = unzipEntry(path, "meta-info.json");
        MetaInfo changed = metaInfo;
        changed.name = QStringLiteral("changed");
        EXPECT_FALSE(saver.save(path, changed, {clash}, changed.generalSvgFile));
        EXPECT_EQ(unzipEntry(path, "meta-info.json"), before);
        // And a good save replaces it.
        ASSERT_TRUE(saver.save(path, changed, {}, changed.generalSvgFile));
        EXPECT_TRUE(unzipEntry(path, "meta-info.json").contains("\"changed\""));
    }
    {
        // The parent folder does not exist. The message names that folder and not the file, and it
        // is expected exactly once.
        QString const path = base + QStringLiteral("/no/such/folder/x.vzlt2");
        auto const records = test_support::recordsLoggedBy(
            [&] { EXPECT_FALSE(saver.save(path, metaInfo, {}, metaInfo.generalSvgFile)); });
        ASSERT_EQ(
            recordsWith(records, "Target directory is not exist. " + base.toStdString() + "/no/such/folder").size(), 1u)
            << allTexts(records);
    }
    {
        // A folder in the way cannot be replaced.
        QString const path = base + QStringLiteral("/folder.vzlt2");
        // Makes a directory under the very name the archive should get, so the failure comes when
        // the target is to be replaced.
        ASSERT_TRUE(QDir().mkpath(path));
        auto const records = test_support::recordsLoggedBy(
            [&] { EXPECT_FALSE(saver.save(path, metaInfo, {}, metaInfo.generalSvgFile)); });
        EXPECT_EQ(recordsWith(records, "Can not remove existing file, which should be replaced. ").size(), 1u);
        // The folder must still be there after the failed save.
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
    // No partial archives beside the targets.
    QStringList const left = QDir(base).entryList(QDir::Files);
    // QDir::Files leaves out folder.vzlt2, which is a directory. The clash and the missing folder
    // produced no file, so the one good package remains.
    EXPECT_EQ(left, QStringList{"kept.vzlt2"});
}

} // namespace saver_test
