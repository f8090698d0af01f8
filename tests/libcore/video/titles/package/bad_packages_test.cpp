// Hostile title packages: each is refused (or mended where the reader has a fix) with its log line, without memory
// sized by the package's numbers, and the reader goes on with the next package. SVG references to other files
// never reach the renderer.

#include "libcore/video/titles/loader.h"
#include "libcore/video/titles/saver.h"
#include "libcore/video/titles/thumbnail_creator.h"

#include "tests/libcore/video/titles/package/title_package_fixtures.h"
#include "tests/support/blocking_fifo.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/pictures.h"
#include "tests/support/quick_png.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Feeds damaged, oversized and reference-carrying input to the title package reader and to the SVG
// guard, and checks what is refused, what is cut out and what stays. The first two tests run
// generated archives through one Loader, so state left over from one package would show in the
// next. The third follows a single package from loading through drawing and saving to placeholder
// filling and thumbnails, and the last three call safeSvgData directly. Where a test claims that
// the renderer is kept from something, it first asserts that the same bytes do cause it when given
// to the renderer unguarded. Without that step, a fixture that had stopped working would pass
// unnoticed.
VZ_USE_TEST_MAIN(gui_application);

namespace bad_packages_test {

using namespace core::video::lower_third;
using namespace title_package_fixtures;

// One generated package and the outcome expected of it. Rows are aggregate initialised in member
// order, so a new member belongs at the end with a default, or the existing rows shift.
struct Attack
{
    char const* file;
    char const* attack;
    // True also for input that is mended rather than refused, such as the text that is cut to its
    // maximum length.
    bool loads;
    // A fragment of the expected log line, not the whole of it. It ties the row to the reason for
    // the refusal, since a package refused for some other reason would also report a failed load.
    std::string logged;
    // Optional look at what the loader holds after this package. Left empty by the rows that are
    // only refused, so it has to be tested before the call: calling an empty std::function throws.
    std::function<void(Loader const&)> check = {};
};

// What a refused package may cost in memory: the reader holds the directory and at most the description.
constexpr long long refusedPackagePeakKiB = 40 * 1024;

// Counts pixels by a predicate instead of an exact colour, because scaling and blending shift
// values at the edges of a drawn picture. A null image has no rows and counts 0.
int countColour(QImage const& image, std::function<bool(QColor const&)> const& matches)
{
    int count = 0;
    // Takes the alpha out of the colour channels, as pixel() hands back the stored values of a
    // premultiplied image. A pure red at alpha 129 is stored there with red 129 and would miss the
    // threshold of 200; after the conversion it reads 255.
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (matches(QColor::fromRgba(argb.pixel(x, y))))
                ++count;
        }
    }
    return count;
}

// The upper bounds on the other two channels matter as much as the lower bound on red: white has
// red 255 too, but its green of 255 rules it out. The alpha bound leaves out the transparent
// background.
bool isRed(QColor const& c)
{
    return c.alpha() > 128 && c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isGreen(QColor const& c)
{
    return c.alpha() > 128 && c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

// Hands the bytes straight to the renderer with no guard of its own. That lets the tests use one
// function both to prove that a fixture works and to examine the cleaned result.
QImage rendered(QByteArray const& svg)
{
    QImage image(800, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and leftover bytes could be counted as red or
    // green.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

TEST(TitlePackageBadInput, EachAttackIsRefusedAndTheNextPackageStillLoads)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    // The script writes the packages of the table and good.vzlt2 into the folder. VZ_SOURCE_DIR
    // has to be set in the environment, otherwise the path to the script starts at the file system
    // root.
    ProcessResult const made =
        runProgram(QStringLiteral("/usr/bin/python3"),
                   {qEnvironmentVariable("VZ_SOURCE_DIR") +
                        QStringLiteral("/tests/libcore/video/titles/package/hostile_title_packages.py"),
                    base});
    // Stops here when the script failed, since a package that was not written fails to load just
    // as a refused one does.
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();

    // Several rows sit just past a limit: 1,001 frames against 1000, 17 MiB of SVG against
    // 16777216 bytes, which is 16 MiB. The entry named in the message shows how far reading got.
    // The SVG that inflates to 100 MB is already refused at meta-info.json, before the description
    // is read, while the one with a false size is only caught when general.svg itself is unpacked.
    Attack const attacks[] = {
        {"not-a-zip.vzlt2", "text that is no ZIP archive", false, "Can not unzip: meta-info.json from: "},
        {"truncated.vzlt2", "a package cut in the middle, without its directory", false,
         "Can not unzip: meta-info.json from: "},
        {"crc-svg.vzlt2", "a changed byte in the general SVG, CRC left", false, "Can not unzip: general.svg from: "},
        {"crc-meta.vzlt2", "a changed byte in the description, CRC left", false,
         "Can not unzip: meta-info.json from: "},
        {"bomb-svg.vzlt2", "a ZIP bomb: the SVG inflates to 100 MB", false, "Can not unzip: meta-info.json from: "},
        {"lying-svg.vzlt2", "a ZIP bomb that declares 1,000 bytes and inflates to 50 MB", false,
         "Can not unzip: general.svg from: "},
        {"meta-not-json.vzlt2", "a description that is no JSON", false,
         "Meta file does not contain required: svg-file"},
        {"meta-too-large.vzlt2", "a description of 2 MiB", false, "more than 1048576"},
        {"no-general.vzlt2", "no general SVG", false, "Can not unzip: general.svg from: "},
        {"empty-general.vzlt2", "a general SVG of no bytes", false, "General SVG file is empty in: general.svg"},
        {"svg-not-xml.vzlt2", "a general SVG that is no XML", false, "no well-formed XML"},
        {"svg-entities.vzlt2", "a DOCTYPE whose entities expand a billion times", false, "declares entities"},
        {"svg-too-large.vzlt2", "a general SVG of 17 MiB", false, "more than 16777216"},
        {"svg-deep.vzlt2", "100,000 groups nested, which the renderer would draw recursively", false,
         "its elements nest deeper than 256"},
        {"svg-many.vzlt2", "300,000 elements", false, "it holds more than 200000 elements"},
        {"too-many-frames.vzlt2", "1,001 frames", false, "holds 1001 frames, more than 1000"},
        {"too-large-in-all.vzlt2", "70 MiB of frames in all", false, "Can not unzip: meta-info.json from: "},
        {"rect-huge.vzlt2", "a title rectangle at x 1e308", false, "contains a value out of range 1e+308"},
        {"text-rect-huge.vzlt2", "a text box 1e308 high", false, "field has problem with rect-position field"},
        {"long-text.vzlt2", "a text of 1,000,000 characters: cut", true, "is 1000000 characters long, cut to 2048",
         [](Loader const& loader) { EXPECT_EQ(loader.getMetaInfo().title.text, QString(maxTitleTextLength, 'x')); }},
        {"aspect.vzlt2", "an SVG of aspect 1:1,000,000: no thumbnail", true, "pixels high",
         [](Loader const& loader) { EXPECT_TRUE(loader.getThumbnail().isNull()); }},
    };

    // Shared by all rows on purpose: a fresh loader for each package would hide state that a
    // refused one leaves behind.
    Loader loader(std::make_shared<ThumbnailCreator>(), false);
    for (Attack const& attack : attacks) {
        SCOPED_TRACE(std::string(attack.file) + ": " + attack.attack);
        // The reset has to come before the first reading, so that the difference of the two
        // readings covers this load and not a higher peak of an earlier row.
        test_support::resetPeakResident();
        long long const before = test_support::peakResidentKiB();
        // Starts as the opposite of the expected result, so the comparison below fails unless the
        // load really assigned it.
        bool loaded = !attack.loads;
        auto const records = test_support::recordsLoggedBy([&] { loaded = loader.load(base + '/' + attack.file); });
        long long const peak = test_support::peakResidentKiB();
        EXPECT_EQ(loaded, attack.loads);
        EXPECT_FALSE(recordsWith(records, attack.logged).empty()) << allTexts(records);
        // The bound is applied only when both readings are positive. Its 40 MiB lie below the 50
        // MB, 100 MB and 70 MiB that some of the packages unpack to, so unpacking one of those in
        // full would exceed it.
        if (before > 0 && peak > 0) {
            EXPECT_LT(peak - before, refusedPackagePeakKiB);
        }
        // Has to run before the good package is loaded, which replaces the description and
        // thumbnail that the check looks at.
        if (attack.check)
            attack.check(loader);

        // The next package of the folder reads as if nothing had happened.
        ASSERT_TRUE(loader.load(base + QStringLiteral("/good.vzlt2")));
        EXPECT_EQ(loader.getMetaInfo().name, "Good");
        // A real thumbnail is expected even straight after the package whose extreme aspect left
        // the thumbnail null.
        EXPECT_EQ(loader.getThumbnail().size(), QSize(464, 58));
    }
}

TEST(TitlePackageBadInput, CraftedArchivesOfTheZipReaderAreRefused)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    // These archives are made for the ZIP reader and not as titles, so the rows name no expected
    // message; the number of log records is checked instead.
    test_support::makeHostileArchives(base);
    struct
    {
        char const* file;
        char const* attack;
    } const archives[] = {
        {"bomb.zip", "200 MB of zeros, deflated"},
        {"undersized.zip", "200 MB of zeros declared as 1 MiB"},
        {"many-small.zip", "1,400 entries of 1 MB, 1.4 GB in all"},
        {"near-ratio.zip", "120 MiB from 0.7 MB, each entry under the ratio"},
        {"large-total.zip", "nine entries declared as 1 GiB"},
        {"zip64.zip", "100,000 entries"},
        {"overlap.zip", "5,000 records on one entry"},
        {"hidden-record.zip", "a directory hiding a record"},
    };
    Loader loader(std::make_shared<ThumbnailCreator>(), false);
    for (auto const& archive : archives) {
        SCOPED_TRACE(std::string(archive.file) + ": " + archive.attack);
        auto const records =
            test_support::recordsLoggedBy([&] { EXPECT_FALSE(loader.load(base + '/' + archive.file)); });
        // One refusal gives one record, however many entries the archive has. Reporting each entry
        // would give 1,400 records for many-small.zip.
        EXPECT_EQ(records.size(), 1u) << allTexts(records);
        // A failed load must not leave a description behind that a caller could take for a loaded
        // title.
        EXPECT_FALSE(loader.getMetaInfo().isValid());
    }
}

// Encodes in memory so that the picture can be put into a data: URI. The buffer must be open for
// writing before save() is called.
QByteArray pngOf(QImage const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(TitlePackageBadInput, ReferencesToOtherFilesNeverReachTheRenderer)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The file has to exist, otherwise the absence of red later on would prove nothing.
    ASSERT_TRUE(red.save(base + QStringLiteral("/red.png")));
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    QString const greenUri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(green).toBase64());
    // A 1-bit picture of 5000 x 5000 is a few kilobytes of PNG and 100 MB once decoded.
    QImage huge(5000, 5000, QImage::Format_Mono);
    // Gives all 25 million pixels one value. Uninitialised memory could hold noise, which does not
    // compress to the few kilobytes that the fixture relies on.
    huge.fill(0);
    QString const hugeUri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(huge).toBase64());

    // An SVG picture inside the SVG would be drawn by a renderer of its own, references and all.
    QString const nestedUri =
        QStringLiteral("data:image/svg+xml;base64,") +
        QString::fromLatin1(
            svgOfSize("40", "40",
                      QStringLiteral(R"(<image width="40" height="40" xlink:href="%1/red.png"/>)").arg(base))
                .toBase64());
    QByteArray const nested =
        svgOfSize(QStringLiteral("800"), QStringLiteral("100"),
                  QStringLiteral(R"(<image x="0" y="0" width="800" height="100" xlink:href="%1"/>)").arg(nestedUri));
    // Shows that the renderer follows a reference inside an embedded SVG. If it did not, dropping
    // the embedded SVG below would go untested.
    ASSERT_GT(countColour(rendered(nested), isRed), 1000);

    // From the left, three 200 pixel wide pictures name red.png by absolute path, by file URL and
    // by relative path. The embedded green PNG at x 600 has to survive. The oversized PNG and the
    // nested SVG share the place at x 700, and both have to go. The gradient pair carries a
    // reference within the document, and the bottom strip a colour placeholder; both have to stay.
    QString const body =
        QStringLiteral(R"(<defs><linearGradient id="g"><stop offset="0" stop-color="#00f"/></linearGradient>)"
                       R"(<linearGradient id="h" xlink:href="#g"/></defs>)"
                       R"(<image x="0" y="0" width="200" height="100" xlink:href="%1/red.png"/>)"
                       R"(<image x="200" y="0" width="200" height="100" href="file://%1/red.png"/>)"
                       R"(<image x="400" y="0" width="200" height="100" xlink:href="red.png"/>)"
                       R"(<image x="600" y="0" width="100" height="100" xlink:href="%2"/>)"
                       R"(<image x="700" y="0" width="100" height="100" xlink:href="%3"/>)"
                       R"(<image x="700" y="0" width="100" height="100" xlink:href="%4"/>)"
                       R"(<rect x="0" y="90" width="800" height="10" fill="{title-background-color}"/>)")
            .arg(base, greenUri, hugeUri, nestedUri);
    QByteArray const hostile = svgOfSize(QStringLiteral("800"), QStringLiteral("100"), body);
    // The fixture would show the file: the renderer reads it when nothing stands in between.
    ASSERT_GT(countColour(rendered(hostile), isRed), 1000);

    QString const path = base + QStringLiteral("/refs.vzlt2");
    QJsonObject meta = validMeta();
    meta["animation-files"] = QJsonArray{QJsonObject{{"svg-file", "frame.svg"}, {"timestamp-ms", 40}}};
    // The same bytes serve as general picture and as animation frame, so both ways through the
    // loader are covered by one package.
    ASSERT_TRUE(writePackage(path, json(meta), {{"general.svg", hostile}, {"frame.svg", hostile}}));
    Loader loader(std::make_shared<ThumbnailCreator>(), false);
    auto const records = test_support::recordsLoggedBy([&] { ASSERT_TRUE(loader.load(path)); });
    // Two records, one for each SVG, although each of them holds several references that are taken
    // out.
    EXPECT_EQ(recordsWith(records, "refers to other files").size(), 2u) << allTexts(records);

    SvgFile const general = loader.getGeneralSvgFile();
    AnimationFiles const frames = loader.getAnimationSvgFiles();
    ASSERT_EQ(frames.size(), 1u);
    // sourceData is the template with its placeholders and data the filled result. Both are
    // checked because a later filling starts from sourceData again and would bring back a
    // reference left in it.
    for (QByteArray const& bytes : {general.data, general.sourceData, frames[0].data}) {
        EXPECT_FALSE(bytes.contains("red.png")) << bytes.toStdString();
        // Keeps the guard from passing by simply dropping all pictures: one embedded within the
        // bounds must remain.
        EXPECT_TRUE(bytes.contains(greenUri.toLatin1()));
        EXPECT_FALSE(bytes.contains(hugeUri.toLatin1()));
        EXPECT_FALSE(bytes.contains(nestedUri.toLatin1()));
        // References inside the document stay: gradients and uses need them.
        EXPECT_TRUE(bytes.contains(R"(xlink:href="#g")"));
    }
    // The guard must leave placeholders alone, or the title could no longer be recoloured after
    // loading.
    EXPECT_TRUE(general.sourceData.contains("{title-background-color}"));
    QImage const drawn = rendered(general.data);
    test_support::keepPicture(drawn, QStringLiteral("title_references_dropped"));
    // The counterpart of the assertion on the unguarded bytes: same renderer, same size and same
    // predicate, so only the cleaning accounts for the difference.
    EXPECT_EQ(countColour(drawn, isRed), 0);
    // The green picture covers up to 100 x 100 pixels less the strip, so 1000 leaves ample room
    // for blended edges.
    EXPECT_GT(countColour(drawn, isGreen), 1000);
    EXPECT_EQ(countColour(loader.getThumbnail(), isRed), 0);

    // Saving writes the cleaned picture, so an exported title carries no reference either.
    QString const saved = base + QStringLiteral("/saved.vzlt2");
    ASSERT_TRUE(Saver().save(saved, loader.getMetaInfo(), frames, general));
    // Reads the entry with an outside tool, so the check does not depend on the program's own
    // reader, which would clean the picture again while loading it.
    ProcessResult const entry = runProgram(QStringLiteral("unzip"), {QStringLiteral("-p"), saved, "general.svg"});
    EXPECT_FALSE(entry.output.contains("red.png"));
    // Also proves that the entry was read at all, since empty output would satisfy the check
    // before it.
    EXPECT_TRUE(entry.output.contains("{title-background-color}"));

    // Bytes given to the placeholder filling or the thumbnail by anyone else are cleaned there too.
    SvgFile outside;
    // Filled by hand and not by a loader, so the filling cannot rely on sourceData having been
    // cleaned earlier.
    outside.sourceData = hostile;
    Loader::processSvgPlaceholders(true, false, false, false, loader.getMetaInfo(), outside);
    EXPECT_FALSE(outside.data.contains("red.png"));
    EXPECT_EQ(countColour(ThumbnailCreator().create(hostile, loader.getMetaInfo(), false), isRed), 0);
}

// Every way an SVG has of naming another file, each taken out by the guard while what the drawing needs stays.
TEST(TitlePackageBadInput, TheSvgGuardTakesOutEveryReferenceToAnotherFile)
{
    // The id is what the <use> rows refer to, and the rectangle itself is the harmless content
    // that has to outlive the cleaning.
    QString const rect = QStringLiteral(R"(<rect id="x" width="10" height="10" fill="#f00"/>)");
    struct Row
    {
        char const* attack;
        // Rows that insert something after the XML declaration do so by replacing its closing "?>"
        // and line break. They depend on svgOfSize writing exactly that; without a match nothing
        // is inserted.
        QByteArray svg;
        std::vector<char const*> gone;
        // Stops a guard that returns too little from passing: an empty document would satisfy the
        // whole list of parts that must be gone.
        std::vector<char const*> kept;
    } const rows[] = {
        {"a style sheet instruction naming an absolute path",
         svgOfSize("10", "10", rect).replace("?>\n", "?>\n<?xml-stylesheet type=\"text/css\" href=\"/etc/passwd\"?>\n"),
         {"xml-stylesheet", "/etc/passwd"},
         {"<?xml version=\"1.0\"", "<rect"}},
        {"a style sheet instruction climbing out with ../..",
         svgOfSize("10", "10", rect)
             .replace("?>\n", "?>\n<?xml-stylesheet type=\"text/css\" href=\"../../../../../etc/passwd\"?>\n"),
         {"xml-stylesheet", "../"},
         {"<rect"}},
        {"a style sheet instruction inside the root element",
         svgOfSize("10", "10", QStringLiteral("<?xml-stylesheet href=\"/etc/passwd\"?>") + rect),
         {"xml-stylesheet", "/etc/passwd"},
         {"<rect"}},
        {"a processing instruction of another target",
         svgOfSize("10", "10", QStringLiteral("<?other /etc/x?>") + rect),
         {"<?other", "/etc/x"},
         {"<rect"}},
        {"a DOCTYPE whose external subset names a file",
         svgOfSize("10", "10", rect).replace("?>\n", "?>\n<!DOCTYPE svg SYSTEM \"file:///etc/passwd\">\n"),
         {"DOCTYPE", "/etc/passwd"},
         {"<rect"}},
        {"the DOCTYPE an editor writes, naming the W3C's DTD",
         svgOfSize("10", "10", rect)
             .replace("?>\n", "?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                              "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"),
         {"DOCTYPE", "svg11.dtd"},
         {"<rect"}},
        {"<image href> naming a system file",
         svgOfSize("10", "10", QStringLiteral(R"(<image width="10" height="10" href="/etc/passwd"/>)")),
         {"/etc/passwd"},
         {"<image"}},
        {"<use href> naming an element of another file",
         svgOfSize("10", "10", QStringLiteral(R"(<defs>%1</defs><use href="file:///etc/passwd#x"/>)").arg(rect)),
         {"file:", "/etc/passwd"},
         {"<use", "<rect"}},
        {"<use xlink:href> naming an element of a relative file",
         svgOfSize("10", "10", QStringLiteral(R"(<defs>%1</defs><use xlink:href="../other.svg#x"/>)").arg(rect)),
         {"other.svg"},
         {"<use"}},
        {"not an attack: <use> of an element of the document itself",
         svgOfSize("10", "10", QStringLiteral(R"(<defs>%1</defs><use xlink:href="#x"/>)").arg(rect)),
         {},
         {R"(xlink:href="#x")"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.attack);
        QString why;
        // These documents are expected to be cleaned and not refused. A plain DOCTYPE is taken out
        // and the drawing kept, unlike the DOCTYPE with entities in the first test, which costs
        // the whole package.
        std::optional<QByteArray> const safe = safeSvgData(row.svg, &why);
        ASSERT_TRUE(safe) << why.toStdString();
        for (char const* part : row.gone)
            EXPECT_FALSE(safe->contains(part)) << part << " in " << safe->toStdString();
        for (char const* part : row.kept)
            EXPECT_TRUE(safe->contains(part)) << part << " not in " << safe->toStdString();
        // Cutting must leave well-formed XML, so the result has to load in the real renderer too.
        EXPECT_TRUE(QSvgRenderer(*safe).isValid()) << safe->toStdString();
    }
}

// The renderer given the guarded bytes never opens the style sheet an instruction names: the sheet is a FIFO
// nobody writes to, whose open would block the rendering.
TEST(TitlePackageBadInput, TheRendererNeverOpensTheStyleSheetOfAnInstruction)
{
    test_support::TempFolder folder;
    test_support::BlockingFifo const fifo(folder.str() + "/sheet.css");
    // Without the FIFO nothing could block, and the test could not tell an opened sheet from an
    // ignored one.
    ASSERT_TRUE(fifo.made());
    QString const absolute = QString::fromStdString(fifo.path());
    QString const climbing = QDir::current().relativeFilePath(absolute);
    // The relative form is only a case of its own if it really climbs out of the current
    // directory, which it would not do if the temporary folder lay beneath it.
    ASSERT_TRUE(climbing.startsWith(QLatin1String("../"))) << climbing.toStdString();

    for (QString const& href : {absolute, climbing}) {
        SCOPED_TRACE(href.toStdString());
        QByteArray const hostile =
            svgOfSize("10", "10", QStringLiteral(R"(<rect width="10" height="10" fill="#f00"/>)"))
                .replace("?>\n",
                         QStringLiteral("?>\n<?xml-stylesheet type=\"text/css\" href=\"%1\"?>\n").arg(href).toUtf8());
        // Returns the rendering as a callable for the FIFO helper to run. The inner lambda
        // captures the bytes by value, so they live as long as the callable and do not hang on the
        // argument, which may be a temporary.
        auto const render = [](QByteArray const& svg) {
            return [svg] {
                QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QSvgRenderer renderer(svg);
                QPainter painter(&image);
                renderer.render(&painter);
            };
        };
        // The fixture would show the open: the renderer opens the sheet when nothing stands in between.
        ASSERT_FALSE(fifo.endsWithoutOpening(render(hostile)));

        std::optional<QByteArray> const safe = safeSvgData(hostile);
        ASSERT_TRUE(safe);
        // The same rendering as in the assertion on the hostile bytes, now expected to finish
        // without the sheet being opened.
        EXPECT_TRUE(fifo.endsWithoutOpening(render(*safe)));
    }
}

// The embedded pictures of one document share one budget of pixels: those beyond it are dropped in document order,
// as a picture beyond the bound of one is.
TEST(TitlePackageBadInput, TheEmbeddedPicturesOfOneSvgShareOneBudget)
{
    struct Row
    {
        char const* attack;
        std::vector<QSize> pictures;
        // The rows imply a budget of 4096 x 4096, or 16,777,216 pixels. One picture of that size
        // spends it all, so even a 16 x 16 one after it is dropped. Two of 4096 x 2048 fill it
        // exactly and the third goes, while ten of 1024 x 1024 take 10,485,760 and all stay. A
        // picture of 4097 x 4096 is dropped without spending anything, so the full-size one after
        // it is kept.
        int kept;
    } const rows[] = {
        {"40 pictures claiming 4096 x 4096, 2.6 GB once decoded", std::vector<QSize>(40, QSize(4096, 4096)), 1},
        {"three pictures of half the budget", std::vector<QSize>(3, QSize(4096, 2048)), 2},
        {"a small picture after the budget is spent", {QSize(4096, 4096), QSize(16, 16)}, 1},
        {"not an attack: ten pictures of 1024 x 1024", std::vector<QSize>(10, QSize(1024, 1024)), 10},
        {"one picture beyond the bound of one, then one within", {QSize(4097, 4096), QSize(4096, 4096)}, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.attack);
        QString body;
        for (QSize const& size : row.pictures) {
            // The sizes are only claimed to the PNG helper; no picture of such dimensions is built
            // here, which keeps 40 of them cheap.
            body += QStringLiteral(R"(<image width="10" height="10" xlink:href="data:image/png;base64,%1"/>)")
                        .arg(QString::fromLatin1(
                            test_support::pngHeaderOnly(quint32(size.width()), quint32(size.height())).toBase64()));
        }
        std::optional<QByteArray> const safe = safeSvgData(svgOfSize("10", "10", body));
        ASSERT_TRUE(safe);
        EXPECT_EQ(safe->count("data:image/png"), row.kept);
        // Dropping a picture removes its data but leaves the <image> element in place, so the
        // number of elements stays that of the input.
        EXPECT_EQ(safe->count("<image"), int(row.pictures.size()));
    }
}

} // namespace bad_packages_test
