/*
 * Writes preset packages into a folder of the test's own, reads them with loadPreset and checks
 * the returned flag, the record and the log. A successful read replaces what the record held
 * before; a failed one must leave it as it was, which the tests show by handing in a marked record
 * and comparing it afterwards. The first tests cover defaults and plain members, the middle ones
 * documents and archives that must be refused, with the bounds on counts, size and memory. The
 * last two read pictures, title data and overlay objects from complete packages.
 */
#include "libcore/data/import/deserializer.h"
#include "libcore/info/records.h"

#include "tests/libcore/data/import/reader_fixtures.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>

namespace preset_reader_test {

using core::info::PresetInfo;
using reader_fixtures::writePackage;
using reader_fixtures::writePreset;

// GoogleTest builds a new fixture for each test, so tests do not see one another's files. Within a
// test the loops reuse one file name and remove the old package before they write the next.
class PresetReader : public testing::Test
{
protected:
    QString path(char const* name) const { return QString::fromStdString(folder.str()) + "/" + name; }

    // A record that a failed read must leave as it is.
    static PresetInfo marked()
    {
        // Name, index and layer count all differ from what an empty document gives, so a record
        // that was reset or half filled by a failed read cannot pass for an untouched one.
        PresetInfo preset;
        preset.name = "before";
        preset.index = 7;
        preset.layers.resize(1);
        return preset;
    }

    static void expectMarked(PresetInfo const& preset)
    {
        EXPECT_EQ(preset.name, "before");
        EXPECT_EQ(preset.index, 7);
        EXPECT_EQ(preset.layers.size(), 1u);
    }

    // loadPreset's result with what it logged.
    static std::pair<bool, std::string> load(QString const& path, PresetInfo& out)
    {
        bool result = true;
        // The lambda stores the result through its reference while the helper collects the log,
        // which lets one call yield both for the pair.
        std::string const logged = test_support::textLoggedBy([&] { result = core::data::loadPreset(path, out); });
        return {result, logged};
    }

    test_support::TempFolder folder;
};

TEST_F(PresetReader, EmptyDocumentGivesTheDefaults)
{
    QString const file = path("empty.vzbox");
    writePreset(file, "{}");
    // The read starts from a filled record on purpose: the empty name and the missing layers below
    // show that success clears the earlier content and does not merge into it.
    PresetInfo preset = marked();
    ASSERT_TRUE(core::data::loadPreset(file, preset));
    // The path is not part of the document; it is the one handed to loadPreset.
    EXPECT_EQ(preset.filePath, file);
    EXPECT_EQ(preset.index, -1);
    EXPECT_TRUE(preset.name.isEmpty());
    EXPECT_FALSE(preset.live);
    EXPECT_EQ(preset.pipMode, core::video::pip::FreePip);
    EXPECT_TRUE(preset.layers.empty());
    EXPECT_EQ(preset.objects.objectsCount(), 0u);
    EXPECT_TRUE(preset.preview.isNull());
}

// Defaulted members take their default only when absent: null reads as the kind's zero.
TEST_F(PresetReader, TopLevelMembers)
{
    struct Case
    {
        char const* json;
        int index;
        bool live;
        core::video::pip::Type pip;
        char const* name;
    };
    // The index shows the rule: null gives 0 and an absent key gives -1. A number serves as a
    // flag, so "live": 2 is true. The pip mode is compared with its case, so "Global" falls back
    // to FreePip where "global" is recognised. A version of 99 does not stop the read.
    Case const cases[] = {
        {R"({"index": null})", 0, false, core::video::pip::FreePip, ""},
        {R"({"index": 3, "live": 2, "name": "Stage"})", 3, true, core::video::pip::FreePip, "Stage"},
        {R"({"live": 0, "pip_mode": "global"})", -1, false, core::video::pip::Global, ""},
        {R"({"pip_mode": "cross_splitted", "version": 99})", -1, false, core::video::pip::CrossSplitted, ""},
        {R"({"pip_mode": "None"})", -1, false, core::video::pip::FreePip, ""},
        {R"({"pip_mode": "Global", "name": null})", -1, false, core::video::pip::FreePip, ""},
        // Comments are allowed.
        {"{\"index\": 5 // slot\n}", 5, false, core::video::pip::FreePip, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.json);
        QString const file = path("top.vzbox");
        // Removing the package of the previous case makes sure that the document read next is the
        // one written next.
        QFile::remove(file);
        writePreset(file, c.json);
        PresetInfo preset;
        ASSERT_TRUE(core::data::loadPreset(file, preset));
        EXPECT_EQ(preset.index, c.index);
        EXPECT_EQ(preset.live, c.live);
        EXPECT_EQ(preset.pipMode, c.pip);
        EXPECT_EQ(preset.name, c.name);
    }
}

// Values of the wrong kind fail the whole read with the log line and leave the record as it was; text that is no
// JSON, and a missing document, fail without one.
TEST_F(PresetReader, WrongKindsAndBadDocuments)
{
    struct Case
    {
        char const* label;
        QByteArray json;
        // Tells whether the log line is expected. A document that parses but has a member of the
        // wrong kind leaves the line, as does the nesting limit; plain syntax errors do not.
        bool logged;
    };
    // Deep enough for the parser's own nesting limit, which throws.
    QByteArray const deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    Case const cases[] = {
        {"index as text", R"({"index": "3"})", true},
        {"name as object", R"({"name": {}})", true},
        {"document an array", R"([1, 2])", true},
        {"layers an object with members", R"({"layers": {"a": 1}})", true},
        {"layer a number", R"({"layers": [5]})", true},
        {"text object an array", R"({"text_object": [[1]]})", true},
        {"drawing picture an object", R"({"draw_object": [{"draw_picture": {}}]})", true},
        {"source config a text", R"({"layers": [{"sources": [{"type": "image", "config": "x"}]}]})", true},
        {"opacity an object", R"({"layers": [{"opacity": {"a": 1}}]})", true},
        {"nested 100,000 deep", deep, true},
        {"not JSON", "this is no JSON", false},
        {"cut short", R"({"index": 1, )", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        QString const file = path("wrong.vzbox");
        QFile::remove(file);
        writePreset(file, c.json);
        PresetInfo preset = marked();
        auto const [ok, logged] = load(file, preset);
        EXPECT_FALSE(ok);
        expectMarked(preset);
        std::string const line = "Unable to read the preset file at path " + file.toStdString();
        // Both sides are truth values, so the line fails when an expected message is missing and
        // also when an unexpected one appears.
        EXPECT_EQ(logged.find(line) != std::string::npos, c.logged) << logged;
    }
}

TEST_F(PresetReader, PackagesThatCannotBeRead)
{
    // One marked record serves all the reads of this test and is compared once at the end, so a
    // change made by one of them would still be found there.
    PresetInfo preset = marked();
    // Nothing there: no log record.
    auto [ok, logged] = load(path("missing.vzbox"), preset);
    EXPECT_FALSE(ok);
    EXPECT_EQ(logged.find("Unable to read"), std::string::npos);

    // A folder and a file that is no ZIP: logged.
    QDir(QString::fromStdString(folder.str())).mkdir("folder.vzbox");
    QFile text(path("text.vzbox"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("{\"index\": 1}");
    text.close();
    for (QString const& file : {path("folder.vzbox"), path("text.vzbox")}) {
        SCOPED_TRACE(file.toStdString());
        bool loaded = true;
        std::vector<test_support::LogRecord> const records =
            test_support::recordsLoggedBy([&] { loaded = core::data::loadPreset(file, preset); });
        EXPECT_FALSE(loaded);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].module, "data");
        // Searching backwards from position 0 can match at the very start alone, so this checks
        // that the record begins with the line; more text may follow it.
        EXPECT_EQ(records[0].text.rfind("Unable to read the preset file at path " + file.toStdString(), 0), 0u);
    }

    // A package cut short, and one without "preset.json".
    std::vector<reader_fixtures::Entry> const entries = {{"preset.json", QByteArray(4000, ' ') + "{}"},
                                                         {"files/x", QByteArray(4000, 'x')}};
    // A ZIP archive keeps the directory of its entries at the end, so a package that is cut short
    // has lost it.
    writePackage(path("cut.vzbox"), entries, 3000);
    std::tie(ok, logged) = load(path("cut.vzbox"), preset);
    EXPECT_FALSE(ok);
    // This is a complete archive that merely lacks the document. It fails quietly like a missing
    // file, not with the log line of an unreadable one.
    writePackage(path("nodoc.vzbox"), {{"project.json", "{}"}, {"preview.png", reader_fixtures::pngBytes(4, 4, ~0u)}});
    std::tie(ok, logged) = load(path("nodoc.vzbox"), preset);
    EXPECT_FALSE(ok);
    EXPECT_EQ(logged.find("Unable to read"), std::string::npos);
    expectMarked(preset);
}

// The crafted archives of the ZIP reader's tests: none is read, none throws.
TEST_F(PresetReader, HostileArchives)
{
    QString const hostile = path("hostile");
    QDir().mkpath(hostile);
    test_support::makeHostileArchives(hostile);
    QStringList const archives = QDir(hostile).entryList({"*.zip"}, QDir::Files);
    // Without this check an empty folder would let the test pass, as the loop below would have
    // nothing to do.
    ASSERT_GT(archives.size(), 10);
    for (QString const& name : archives) {
        SCOPED_TRACE(name.toStdString());
        PresetInfo preset = marked();
        // The flag starts as true, so a call that throws before it assigns a result fails the
        // check below as well.
        bool ok = true;
        // The log is captured to run the call, but its text is not compared; what counts here is
        // the result and the untouched record.
        test_support::textLoggedBy([&] { EXPECT_NO_THROW(ok = core::data::loadPreset(hostile + "/" + name, preset)); });
        EXPECT_FALSE(ok);
        expectMarked(preset);
    }
}

// Layers and overlay objects are bounded; a document at the bounds is read, one over them is refused.
TEST_F(PresetReader, BoundsOnLayersAndObjects)
{
    // Builds a document from empty objects, which are valid elements, so that nothing but their
    // number can decide. A comma goes before each element except the first: two layers give
    // "{},{}".
    auto document = [](int layers, int texts, int clocks) {
        QByteArray json = "{\"layers\": [";
        for (int i = 0; i < layers; ++i)
            json += i ? ",{}" : "{}";
        json += "], \"text_object\": [";
        for (int i = 0; i < texts; ++i)
            json += i ? ",{}" : "{}";
        json += "], \"time_object\": [";
        for (int i = 0; i < clocks; ++i)
            json += i ? ",{}" : "{}";
        return json + "]}";
    };
    struct Case
    {
        int layers, texts, clocks;
        bool ok;
    };
    using core::data::maxPresetLayers;
    using core::data::maxPresetObjects;
    // The bound on objects applies to texts and clocks together. One below the limit plus a single
    // clock is just allowed; in the last case the texts alone would fit, and the one clock takes
    // the sum over the limit.
    Case const cases[] = {
        {maxPresetLayers, maxPresetObjects - 1, 1, true},
        {maxPresetLayers + 1, 0, 0, false},
        {10000, 0, 0, false},
        {0, maxPresetObjects, 1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, " << c.texts << " texts, " << c.clocks << " clocks");
        QString const file = path("bounds.vzbox");
        QFile::remove(file);
        writePreset(file, document(c.layers, c.texts, c.clocks));
        PresetInfo preset = marked();
        auto const [ok, logged] = load(file, preset);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(preset.layers.size(), std::size_t(c.layers));
            // The count covers both kinds of object, in line with the shared bound.
            EXPECT_EQ(preset.objects.objectsCount(), std::uint64_t(c.texts + c.clocks));
        } else {
            expectMarked(preset);
            EXPECT_NE(logged.find("Unable to read the preset file at path " + file.toStdString()), std::string::npos);
        }
    }
}

// Documents that cost far more as a tree than as text were refused for their counts only once parsed whole: 3.8 MB
// of 7,000,000 numbers in "layers" took 663 MB. They are now counted from the text, before the reader builds
// anything, and memory stays near the text's size.
TEST_F(PresetReader, CostlyDocumentsAreRefusedFromTheirText)
{
    // Writes count zeros separated by commas, 2 * count - 1 characters: three of them are "0,0,0".
    // Reserving the space first avoids moving the text while it grows to megabytes.
    auto numbers = [](int count) {
        QByteArray list = "0";
        list.reserve(2 * count);
        for (int i = 1; i < count; ++i)
            list += ",0";
        return list;
    };
    struct Case
    {
        char const* what;
        QByteArray document;
        // The text the log must contain, with the count that was found. In the second case the
        // 2,000,000 numbers are joined by the root, "layers", the layer and "x", which makes
        // 2,000,004. In the third, the root, "extra", its two lists and "layers" add 5 to 400,000,
        // and the numbers in the comment add nothing. The first document breaks both bounds, and
        // the one on layers is reported.
        std::string refusal;
    } const cases[] = {
        {"7,000,000 numbers as layers", "{\"layers\": [" + numbers(7000000) + "]}", "7000000 layers, at most 200"},
        {"2,000,000 numbers in one layer's member", "{\"layers\": [{\"x\": [" + numbers(2000000) + "]}]}",
         "2000004 values, at most 400000"},
        {"200,000 numbers under an unknown member, in a comment's company",
         "{/* [1,2,3] */ \"extra\": [[" + numbers(200000) + "], [" + numbers(200000) + "]], \"layers\": []}",
         "400005 values, at most 400000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const file = path("costly.vzbox");
        QFile::remove(file);
        writePreset(file, c.document);
        PresetInfo preset = marked();
        // The peak is reset after the document has been built and written, so that the memory used
        // for this is not charged to the read.
        test_support::resetPeakResident();
        long long const before = test_support::peakResidentKiB();
        auto const [ok, logged] = load(file, preset);
        long long const peak = test_support::peakResidentKiB();
        EXPECT_FALSE(ok);
        expectMarked(preset);
        EXPECT_NE(logged.find(c.refusal), std::string::npos) << logged;
        // The comparison is left out where no peak could be obtained, that is, where a figure is
        // not above zero. The allowance is 64 * 1024 KiB, or 64 MiB.
        if (before > 0 && peak > 0)
            EXPECT_LT(peak - before, 64 * 1024) << "peak grew from " << before << " KiB to " << peak << " KiB";
    }
}

// A document larger than the bound is refused from the size its entry declares; one just within it is read.
TEST_F(PresetReader, DocumentSizeBound)
{
    for (qint64 const size : {core::data::maxPackageDocumentBytes, core::data::maxPackageDocumentBytes + 1}) {
        SCOPED_TRACE(size);
        QString const file = path("large.vzbox");
        QFile::remove(file);
        // Spaces before a value are valid JSON, so the document is correct at both sizes and the
        // size alone decides. The two characters of "{}" are subtracted to reach the size exactly.
        writePreset(file, QByteArray(int(size - 2), ' ') + "{}");
        PresetInfo preset = marked();
        auto const [ok, logged] = load(file, preset);
        EXPECT_EQ(ok, size <= core::data::maxPackageDocumentBytes);
        // The log line has to appear exactly when the read fails: once for the larger size, not
        // for the other.
        EXPECT_EQ(logged.find("Unable to read the preset file at path " + file.toStdString()) != std::string::npos,
                  !ok);
    }
}

// The preview and the drawings' pictures: decoded when they are PNG pictures within the bounds, else null; the
// titles' data by entry, missing entries leaving it empty.
TEST_F(PresetReader, PicturesAndPayloads)
{
    QByteArray const json = R"({
        "draw_object": [
            {"index": 2, "draw_picture": "files/red", "draw_is_visible": false,
             "draw_blur": {"blur_is_enabled": true, "blur_vertices": [
                 {"blur_start_point": {"x": 0.25, "y": 0.5}, "blur_end_point": {"x": 0.75, "y": 1}}, {}]}},
            {"index": 0, "draw_picture": "files/missing", "draw_blur": {"blur_is_visible": true}},
            {"index": 1, "draw_picture": "files/huge"},
            {"draw_picture": "files/text"},
            {"draw_picture": "files/red"}
        ],
        "lower_third_object": [{"index": 3, "presets": [
            {"id": 9, "is_enabled": true, "exported_data": "files/title"},
            {"exported_data": "files/absent"},
            {"id": null}
        ]}]
    })";
    QString const file = path("payloads.vzbox");
    // The document also names "files/missing" and "files/absent", which are left out here on
    // purpose to show what a reference without an entry gives.
    writePackage(file, {{"files/red", reader_fixtures::pngBytes(8, 6, 0xff0000ff)},
                        {"files/huge", {}, false, 100000},
                        {"files/text", "not a picture"},
                        {"files/title", "TITLE-BYTES", true},
                        {"preset.json", json},
                        {"preview.png", reader_fixtures::pngBytes(3, 2, 0x00ff00ff)}});
    PresetInfo preset;
    ASSERT_TRUE(core::data::loadPreset(file, preset));
    ASSERT_EQ(preset.preview.size(), QSize(3, 2));
    // The fill colour is written as red, green, blue, alpha, so 0x00ff00ff is opaque green. A
    // pixel is compared as well as the size, to show that the content was decoded.
    EXPECT_EQ(QColor(preset.preview.pixel(1, 1)), QColor(0, 255, 0));

    auto const& draws = preset.objects.draws;
    // All five drawings are kept, including those whose picture cannot be had, and they stand in
    // document order, not in the order of their indices 2, 0 and 1.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].index, 2);
    ASSERT_EQ(draws[0].picture.size(), QSize(8, 6));
    EXPECT_EQ(QColor(draws[0].picture.pixel(4, 3)), QColor(255, 0, 0));
    EXPECT_FALSE(draws[0].visible);
    // Enabled and visible are separate blur flags. This drawing sets the first and the next one
    // sets the second, so reading one key for both would fail.
    EXPECT_TRUE(draws[0].blurEnabled);
    EXPECT_FALSE(draws[0].blurVisible);
    ASSERT_EQ(draws[0].blurSegments.size(), 2u);
    // A segment holds the start point and then the end point, x before y in both.
    EXPECT_EQ(draws[0].blurSegments[0], (core::info::BlurSegment{0.25f, 0.5f, 0.75f, 1.0f}));
    // An empty vertex is not skipped; it becomes a segment of zeros, which keeps the number of
    // segments equal to that of the document.
    EXPECT_EQ(draws[0].blurSegments[1], (core::info::BlurSegment{0, 0, 0, 0}));
    // A missing entry: null picture, the rest read.
    EXPECT_TRUE(draws[1].picture.isNull());
    EXPECT_TRUE(draws[1].visible);
    EXPECT_TRUE(draws[1].blurVisible);
    EXPECT_TRUE(draws[1].blurSegments.empty());
    // 100,000 px a side, refused from its header; bytes that are no picture.
    EXPECT_TRUE(draws[2].picture.isNull());
    EXPECT_FALSE(draws[2].blurEnabled);
    EXPECT_TRUE(draws[3].picture.isNull());
    EXPECT_EQ(draws[3].index, 0);
    // One entry named twice.
    EXPECT_EQ(draws[4].picture, draws[0].picture);

    ASSERT_EQ(preset.objects.lowerThirds.size(), 1u);
    auto const& titles = preset.objects.lowerThirds[0].titles;
    EXPECT_EQ(preset.objects.lowerThirds[0].index, 3);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].id, 9);
    EXPECT_TRUE(titles[0].enabled);
    EXPECT_EQ(titles[0].exportedData, "TITLE-BYTES");
    // As with the preset's index, an absent id gives -1, while the null id of the third title
    // gives 0.
    EXPECT_EQ(titles[1].id, -1);
    EXPECT_TRUE(titles[1].exportedData.isEmpty());
    EXPECT_EQ(titles[2].id, 0);

    // A template's preview copied from a JPEG file is shown; a preview that does not decode, one of another
    // format and one beyond the bounds give a null preview.
    struct Preview
    {
        reader_fixtures::Entry entry;
        QSize size;
    };
    // The entry is called "preview.png" throughout, so the bytes decide and not the name: JPEG
    // data is shown, while BMP data is refused.
    Preview const previews[] = {
        {{"preview.png", reader_fixtures::pngBytes(5, 4, 0x0000ffff, "JPEG")}, QSize(5, 4)},
        {{"preview.png", reader_fixtures::pngBytes(5, 4, 0x0000ffff, "BMP")}, QSize(0, 0)},
        {{"preview.png", "GIF89a"}, QSize(0, 0)},
        {{"preview.png", {}, false, 100000}, QSize(0, 0)},
    };
    for (Preview const& preview : previews) {
        SCOPED_TRACE(preview.size.width());
        QFile::remove(file);
        writePackage(file, {{"preset.json", "{}"}, preview.entry});
        // The record is used again from case to case. A preview that cannot be shown does not fail
        // the read, and it replaces the earlier picture with a null one.
        ASSERT_TRUE(core::data::loadPreset(file, preset));
        EXPECT_EQ(preset.preview.size(), preview.size);
        EXPECT_EQ(preset.preview.isNull(), preview.size.isEmpty());
    }
}

// Texts, clocks and effect stacks: each element's defaults, document order kept with indices as read.
TEST_F(PresetReader, OverlayObjects)
{
    QByteArray const json = R"({
        "text_object": [
            {},
            {"index": 4, "text": "Hello", "is_enabled": true, "scrolling_type": "vertical_b_t",
             "scrolling_speed": 0.5, "font": "Roboto,20,-1,5,75,0,0,0,0,0", "font_scale_factor": 0, "alignment": 3,
             "text_color": "#80ff0000", "background_color": "blue", "is_visible": true,
             "x": 0.1, "y": 0.2, "width": 0.3, "height": 0.4},
            {"index": 4, "text_color": "not a colour", "scrolling_type": "sideways"}
        ],
        "time_object": [
            {"index": 1},
            {"clock": {"is_enabled": true, "scale": 1.5, "skin": "Neon", "color": "#ff00ff00",
                       "clock_format": {"time_period": "full_day", "time_show_seconds": true,
                                        "time_date_format": "MMDDYYYY"}, "x": 0.5},
             "timer": {"seconds": 90, "is_visible": true}, "stopwatch": {"is_enabled": true, "seconds": 5}}
        ],
        "effects": [{"index": 6, "effects": [
            {"hash": "ab", "group_hash": "cd", "path": "/e/fx.vze", "is_group": true, "x": 0.5, "width": 0.25},
            {}]}]
    })";
    QString const file = path("objects.vzbox");
    writePreset(file, json);
    PresetInfo preset;
    ASSERT_TRUE(core::data::loadPreset(file, preset));
    auto const& texts = preset.objects.texts;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].index, 0);
    EXPECT_TRUE(texts[0].text.isEmpty());
    EXPECT_FALSE(texts[0].enabled);
    EXPECT_EQ(texts[0].scrollingType, core::video::text::ScrollingType::None);
    EXPECT_EQ(texts[0].font, QFont());
    // The scale factor is optional, so that an absent key can be told from a written 0; the second
    // text below has the 0.
    EXPECT_FALSE(texts[0].fontScaleFactor.has_value());
    EXPECT_EQ(int(texts[0].alignment), 1);
    // The two colour defaults differ: text is opaque white, the background fully transparent.
    EXPECT_EQ(texts[0].textColor, QColor(255, 255, 255, 255));
    EXPECT_EQ(texts[0].backgroundColor.alpha(), 0);
    EXPECT_FALSE(texts[0].visible);
    EXPECT_EQ(texts[0].rect, QRectF());
    EXPECT_EQ(texts[1].index, 4);
    EXPECT_EQ(texts[1].text, "Hello");
    // The cast pins the number behind the word "vertical_b_t"; an unknown word, as in the third
    // text, gives None.
    EXPECT_EQ(texts[1].scrollingType, core::video::text::ScrollingType(4));
    EXPECT_FLOAT_EQ(texts[1].scrollingSpeed, 0.5f);
    // The font is a text in the form QFont::toString writes, which starts with the family and the
    // point size.
    EXPECT_EQ(texts[1].font.family(), "Roboto");
    EXPECT_EQ(texts[1].font.pointSize(), 20);
    EXPECT_EQ(texts[1].fontScaleFactor, std::optional<int>(0));
    EXPECT_EQ(int(texts[1].alignment), 3);
    // With eight digits the alpha comes first: "#80ff0000" is alpha 0x80, or 128, followed by full
    // red.
    EXPECT_EQ(texts[1].textColor, QColor(255, 0, 0, 128));
    EXPECT_EQ(texts[1].backgroundColor, QColor(Qt::blue));
    EXPECT_EQ(texts[1].rect, QRectF(0.1, 0.2, 0.3, 0.4));
    // Two texts share the index 4. Both are kept, in document order and without new numbers, so
    // the index must not be taken for a unique key.
    EXPECT_EQ(texts[2].index, 4);
    // A colour that is present but cannot be read stays invalid and does not become the white used
    // for an absent one.
    EXPECT_FALSE(texts[2].textColor.isValid());
    EXPECT_EQ(texts[2].scrollingType, core::video::text::ScrollingType::None);

    auto const& times = preset.objects.times;
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].index, 1);
    for (auto const& clock : {times[0].clock, times[1].clock})
        EXPECT_EQ(clock.position.y(), 0.0);
    // The record stores the opposite of the document's "is_enabled", and an absent key counts as
    // not enabled.
    EXPECT_TRUE(times[0].clock.disabled);
    EXPECT_FALSE(times[0].clock.visible);
    EXPECT_EQ(times[0].clock.format, core::video::time::Format());
    EXPECT_EQ(times[0].clock.color, QColor(255, 255, 255));
    EXPECT_TRUE(times[0].timer.disabled);
    EXPECT_FALSE(times[1].clock.disabled);
    EXPECT_FLOAT_EQ(times[1].clock.scale, 1.5f);
    EXPECT_EQ(times[1].clock.skin, "Neon");
    EXPECT_EQ(times[1].clock.color, QColor(0, 255, 0));
    EXPECT_EQ(times[1].clock.format.period, core::video::time::Period::FullDay);
    EXPECT_TRUE(times[1].clock.format.showSeconds);
    // The date format is checked by the number of its role, so a change in the order of the roles
    // shows here.
    EXPECT_EQ(times[1].clock.format.dateRole, core::video::time::DateRole(4));
    EXPECT_EQ(times[1].clock.position.x(), 0.5);
    EXPECT_EQ(times[1].timer.seconds, 90);
    EXPECT_TRUE(times[1].timer.visible);
    // The timer has seconds and is visible, yet it stays disabled: neither of these switches it on
    // without "is_enabled".
    EXPECT_TRUE(times[1].timer.disabled);
    EXPECT_FALSE(times[1].stopwatch.disabled);
    EXPECT_EQ(times[1].stopwatch.seconds, 5);

    ASSERT_EQ(preset.objects.effects.size(), 1u);
    auto const& stack = preset.objects.effects[0];
    EXPECT_EQ(stack.index, 6);
    ASSERT_EQ(stack.effects.size(), 2u);
    EXPECT_EQ(stack.effects[0].hash, "ab");
    EXPECT_EQ(stack.effects[0].groupHash, "cd");
    EXPECT_EQ(stack.effects[0].path, "/e/fx.vze");
    EXPECT_TRUE(stack.effects[0].group);
    EXPECT_FALSE(stack.effects[0].hidden);
    // Absent parts of the rectangle read as 0, here y and height, even though the result has no
    // area.
    EXPECT_EQ(stack.effects[0].rect, QRectF(0.5, 0, 0.25, 0));
    EXPECT_FALSE(stack.effects[1].hidden);
    // An empty effect object keeps its place in the stack with empty texts, so the number of
    // effects matches the document.
    EXPECT_TRUE(stack.effects[1].hash.isEmpty());
}

} // namespace preset_reader_test
