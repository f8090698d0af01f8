/*
 * Checks the SVG icon renderer by building icon files in memory, writing them to a temporary
 * folder, loading them by path and drawing them into images whose pixels tell which substate was
 * used. IconFile and coloredIcon produce the bytes, IconFolder gives them a path, and rendered()
 * turns a renderer and a state into an image; PixmapRecorder takes the image's place where a test
 * asks whether a raster was reused. The cache test works on state shared by the process, so it
 * expects that state uninitialised at its start and leaves it so at its end. The cache and
 * built-in tests also need the icons compiled in under ":/images".
 */
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using ui::common::cachedSvgIconRenderer;
using ui::common::colorizeSvg;
using ui::common::deinitSvgIconRendererChacher;
using ui::common::initSvgIconRendererChacher;
using ui::common::State;
using ui::common::SvgIconLoadError;
using ui::common::SvgIconRenderer;
using ui::common::VisualState;

namespace {

// A document that fills its whole 24 by 24 box with one colour, to be recoloured by the substate.
QString const filledSquare = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                                            "<rect width=\"24\" height=\"24\" fill=\"#000000\"/></svg>");

// A document 12 wide and 24 high, filled.
QString const filledHalf = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"24\">"
                                          "<rect width=\"12\" height=\"24\" fill=\"#000000\"/></svg>");

// A 24 by 24 document whose left half only is painted.
QString const leftHalf = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                                        "<rect width=\"12\" height=\"24\" fill=\"#000000\"/></svg>");

// One drawable variant of an icon. The position is in the icon's design units, not in pixels of
// the target, and the source is an index into IconFile::sources, so several substates can share
// one document and differ only in place and colour.
struct Substate
{
    QPointF position;
    qint32 source = 0;
    // Applied in order to the six-digit colours in the document's text; an empty list leaves the
    // document as it is.
    QVector<QColor> colors;
};

// The parts of a multi-state icon file, written as the program's own icons are.
struct IconFile
{
    // Version 1 is what the reader accepts here; the broken-file test shows 2 being refused.
    qint32 version = 1;
    QSize size{24, 24};
    // Counts logical states, not substates: each logical state takes four entries of the substates
    // list, one per visual state. The two numbers are set separately, so a test can make them
    // disagree.
    qint32 stateCount = 1;
    std::vector<Substate> substates;
    QStringList sources;
    // Writes a header of zero length instead of leaving it out, so the sources behind it still
    // stand where the reader looks for them.
    bool emptyHeader = false;

    // Builds the file from the inside out: each substate becomes a byte array of its own, these go
    // into the header, and the header goes into the file as a byte array too. QDataStream puts a
    // length before each byte array, so the layout has to be nested in just this way to be
    // readable.
    QByteArray bytes() const
    {
        QByteArray header;
        if (!emptyHeader) {
            QDataStream headerStream(&header, QIODevice::WriteOnly);
            headerStream << qint32(size.width()) << qint32(size.height()) << stateCount;
            for (Substate const& substate : substates) {
                QByteArray data;
                QDataStream stream(&data, QIODevice::WriteOnly);
                // The colour count is written by hand as a quint32 ahead of the colours.
                // ImpossibleCountsEndWithTheData forges this same field, so a change to the order
                // or the types here must be repeated there.
                stream << substate.position.x() << substate.position.y() << substate.source
                       << quint32(substate.colors.size());
                for (QColor const& color : substate.colors)
                    stream << color;
                headerStream << data;
            }
        }
        QByteArray file;
        QDataStream stream(&file, QIODevice::WriteOnly);
        // The version comes first, which is why a file too short to hold its four bytes is
        // reported as a wrong version and not as a bad header.
        stream << version << header << sources;
        return file;
    }
};

// One substate per visual state of every logical state, each in a colour of its own.
IconFile coloredIcon(int stateCount, std::vector<QColor> const& colors, QString const& document = filledSquare)
{
    IconFile icon;
    icon.stateCount = stateCount;
    icon.sources = QStringList{document};
    // Substate i belongs to logical state i / 4 and visual state i % 4, so the hover picture of
    // state 1 is entry 5. The colour list needs at least stateCount * 4 entries, as at() throws
    // past the end; eightColors is enough for two states.
    for (int i = 0; i < stateCount * 4; ++i)
        icon.substates.push_back({QPointF(), 0, {colors.at(i)}});
    return icon;
}

// The colours are opaque and differ from one another, so a single pixel is enough to tell which
// substate was drawn.
std::vector<QColor> const eightColors = {QColor("#ff0000"), QColor("#00ff00"), QColor("#0000ff"), QColor("#ffff00"),
                                         QColor("#ff00ff"), QColor("#00ffff"), QColor("#804020"), QColor("#208040")};

// Owns a temporary directory that is removed with the object, so it has to live as long as a test
// still loads files from it.
class IconFolder
{
public:
    // Writing under a name already used replaces the old content, because WriteOnly truncates; the
    // cache test repairs its broken file this way. The file is closed when the function returns,
    // so the bytes are on disk before a renderer opens the path.
    QString write(QString const& name, QByteArray const& bytes)
    {
        QString const path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Only forms the path and creates nothing, which is how a test gets the name of a missing
    // file.
    QString path(QString const& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

QImage rendered(SvgIconRenderer const& renderer, State const& state, QSize size = QSize(24, 24))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined content. Clearing it lets the tests read alpha 0 as "nothing was
    // drawn here".
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRect(QPoint(), size), state);
    return image;
}

// Records which pixmaps are drawn on it, so that a test sees whether an icon drew a new raster or its last one.
class PixmapRecorder : public QPaintDevice
{
public:
    std::vector<qint64> drawnPixmaps() const { return m_engine.keys; }
    // The engine is handed out as a non-const pointer from a const method, which is why m_engine
    // is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Describes a plain 100 by 100 device at 72 dots per inch. The millimetres follow from that:
    // 100 / 72 * 25.4 is about 35.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100;
        case PdmWidthMM:
        case PdmHeightMM:
            return 35;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        // Qt expects the ratio multiplied by its fixed scale here, so the bare scale stands for a
        // ratio of 1. Falling through to the 0 below would report a ratio of zero.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine
    {
        std::vector<qint64> keys;
        // QPainter::begin fails unless the engine's begin returns true, and then no drawing call
        // would arrive.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(QPaintEngineState const&) override {}
        void drawPixmap(QRectF const&, QPixmap const& pixmap, QRectF const&) override
        {
            // Copies of a pixmap that share their data have the same cache key, and a newly made
            // raster has another one. Equal keys therefore mean that the renderer drew the raster
            // it had kept.
            keys.push_back(pixmap.cacheKey());
        }
        Type type() const override { return User; }
    };
    mutable Engine m_engine;
};

// Draws the icon once per size, in the given order, and returns the keys in that order. The
// recorder and painter are new on each call, so a key that is the same across two calls can only
// come from a raster held by the renderer.
std::vector<qint64> drawnPixmaps(SvgIconRenderer const& renderer, std::vector<QSize> const& sizes)
{
    PixmapRecorder recorder;
    QPainter painter(&recorder);
    for (QSize const& size : sizes)
        renderer.render(&painter, QRect(QPoint(), size), State());
    painter.end();
    return recorder.drawnPixmaps();
}

} // namespace

// Each six-digit colour found uses up one entry of the list. With two colours for three places the
// third keeps its own #445566. Digits are written in lower case with leading zeros, so QColor(1,
// 2, 3) becomes #010203.
TEST(LegacyIconColorize, ReplacesTheSixDigitColoursInTextOrder)
{
    QString const three = QStringLiteral("<a fill=\"#AABBCC\"/><b stroke=\"#112233\"/><c fill=\"#445566\"/>");
    struct Case
    {
        QString svg;
        QVector<QColor> colors;
        QString expected;
    } const cases[] = {
        {three,
         {QColor(255, 0, 16), QColor(1, 2, 3)},
         QStringLiteral("<a fill=\"#ff0010\"/><b stroke=\"#010203\"/><c fill=\"#445566\"/>")},
        {three, {}, three},
        // Colours beyond the document's are ignored; alpha is not written.
        {QStringLiteral("<a fill=\"#000000\"/>"),
         {QColor(10, 20, 30, 40), QColor(Qt::white)},
         QStringLiteral("<a fill=\"#0a141e\"/>")},
        // Short forms and names are left for the document's own colour.
        {QStringLiteral("<a fill=\"#abc\"/><b fill=\"red\"/><c fill=\"#123456\"/>"),
         {QColor(Qt::white)},
         QStringLiteral("<a fill=\"#abc\"/><b fill=\"red\"/><c fill=\"#ffffff\"/>")},
        // A replaced colour is not met again: the search goes on after it.
        {QStringLiteral("#000000#111111"), {QColor("#222222"), QColor("#333333")}, QStringLiteral("#222222#333333")},
    };
    for (Case const& c : cases)
        EXPECT_EQ(colorizeSvg(c.svg, c.colors), c.expected) << c.svg.toStdString();
}

// Each case spoils one thing in an otherwise valid icon, or gives bytes too short to be one, so
// the expected message belongs to that one defect.
TEST(LegacyIconReader, BrokenFilesFailWithTheirReason)
{
    IconFile const good = coloredIcon(1, eightColors);
    // Changes a copy, so the cases do not affect each other through the shared good icon.
    auto with = [&](auto change) {
        IconFile icon = good;
        change(icon);
        return icon.bytes();
    };
    struct Case
    {
        // The texts are compared character by character, so a new wording in the renderer has to
        // be taken over here as well.
        char const* name;
        QByteArray bytes;
        char const* message;
    } const cases[] = {
        {"version_2", with([](IconFile& f) { f.version = 2; }), "Usupported icon version."},
        {"empty", QByteArray(), "Usupported icon version."},
        {"short", QByteArray("\0\0", 2), "Usupported icon version."},
        {"no_sources", with([](IconFile& f) { f.sources.clear(); }), "Invalid icon header."},
        {"no_header", with([](IconFile& f) { f.emptyHeader = true; }), "Invalid icon header."},
        {"no_states", with([](IconFile& f) { f.stateCount = 0; }), "Invalid state count."},
        {"too_many_states", with([](IconFile& f) { f.stateCount = 101; }), "Invalid state count."},
        {"index_past_sources", with([](IconFile& f) { f.substates[2].source = 1; }), "Invalid source index."},
        {"negative_index", with([](IconFile& f) { f.substates[0].source = -1; }), "Invalid source index."},
        {"not_svg", with([](IconFile& f) { f.sources = QStringList{QStringLiteral("<svg")}; }),
         "Could not parse svg source."},
    };
    IconFolder folder;
    for (Case const& c : cases) {
        QString const path = folder.write(c.name, c.bytes);
        // A try block is used because EXPECT_THROW would show only the type of the error, while
        // the message, reason and path are to be compared too. ADD_FAILURE is reached only if the
        // constructor did not throw, and the loop then goes on to the next case.
        try {
            SvgIconRenderer renderer(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (SvgIconLoadError const& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
            EXPECT_EQ(error.reason(), SvgIconLoadError::Reason::invalid) << c.name;
            EXPECT_EQ(error.path(), path) << c.name;
        }
    }
}

TEST(LegacyIconReader, MissingAndUnreadableFilesSayWhichFile)
{
    IconFolder folder;
    QString const missing = folder.path("missing");
    QString const folderPath = folder.path("a_folder");
    // A directory exists but cannot be opened as a file for reading, which gives the unreadable
    // reason without depending on file permissions.
    ASSERT_TRUE(QDir().mkpath(folderPath));
    struct Case
    {
        QString path;
        SvgIconLoadError::Reason reason;
        QString message;
    } const cases[] = {
        {missing, SvgIconLoadError::Reason::notFound, "icon with path '" + missing + "' not found"},
        {":/images/no/such/icon", SvgIconLoadError::Reason::notFound,
         "icon with path ':/images/no/such/icon' not found"},
        {folderPath, SvgIconLoadError::Reason::unreadable, "can't open icon with path '" + folderPath + "'"},
    };
    for (Case const& c : cases) {
        try {
            SvgIconRenderer renderer(c.path);
            ADD_FAILURE() << c.path.toStdString() << " was accepted";
        } catch (SvgIconLoadError const& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), c.message);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

TEST(LegacyIconReader, ImpossibleCountsEndWithTheData)
{
    // A colour count of four billion with no colours behind it, and a source count likewise: reading stops where
    // the data does instead of waiting for entries that never come.
    QByteArray substate;
    {
        QDataStream stream(&substate, QIODevice::WriteOnly);
        // Same field order as in IconFile::bytes(): position, source index, colour count. The
        // substate's own byte array ends right after the count.
        stream << 0.0 << 0.0 << qint32(0) << quint32(0xFFFFFFFF);
    }
    QByteArray header;
    {
        QDataStream stream(&header, QIODevice::WriteOnly);
        stream << qint32(24) << qint32(24) << qint32(1);
        // One logical state needs its four substates, otherwise the file would be short for a
        // second reason.
        for (int i = 0; i < 4; ++i)
            stream << substate;
    }
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The forged count stands where a QStringList would write its length. One real document
        // follows, and it must survive the failed read of the next, since the substates refer to
        // source 0.
        stream << qint32(1) << header << quint32(0xFFFFFFFF) << filledSquare;
    }
    IconFolder folder;
    SvgIconRenderer renderer(folder.write("huge_counts", bytes));
    EXPECT_EQ(renderer.availableStateCount(), 1);
    // No colour could be read for the substate, so the document keeps its own black fill.
    EXPECT_EQ(rendered(renderer, State()).pixel(12, 12), qRgb(0, 0, 0));
}

// The expected entry is the absolute id times four plus the visual state: State(1, pressed) gives
// 1 * 4 + 2 = 6, and so does State(-1, pressed). For an id past the last state the visual state is
// dropped as well, so State(3, hover) gives 0 and not 1.
TEST(LegacyIconRender, EachStateDrawsItsSubstateInItsColour)
{
    IconFolder folder;
    SvgIconRenderer renderer(folder.write("two_states", coloredIcon(2, eightColors).bytes()));
    EXPECT_EQ(renderer.availableStateCount(), 2);
    EXPECT_EQ(renderer.size(), QSize(24, 24));

    struct Case
    {
        State state;
        int substate;
    } const cases[] = {
        {State(0, VisualState::normal), 0},   {State(0, VisualState::hover), 1},
        {State(0, VisualState::pressed), 2},  {State(0, VisualState::disabled), 3},
        {State(1, VisualState::normal), 4},   {State(1, VisualState::hover), 5},
        {State(1, VisualState::pressed), 6},  {State(1, VisualState::disabled), 7},
        {State(-1, VisualState::pressed), 6}, // the sign of the id is not looked at
        {State(3, VisualState::hover), 0},    // an id past the icon's states draws the first substate
        {State(2, VisualState::normal), 0},
    };
    for (Case const& c : cases) {
        QImage const image = rendered(renderer, c.state);
        EXPECT_EQ(image.pixel(12, 12), eightColors.at(c.substate).rgba())
            << c.state.id() << "/" << int(c.state.visualState());
        // Opposite corners must match because the document fills its whole box; a shifted or
        // shrunken picture would leave one of them different.
        EXPECT_EQ(image.pixel(0, 0), image.pixel(23, 23));
    }

    // renderF draws into a part of the target here: the rectangle covers 6 to 18 on both axes, so
    // (12, 12) lies inside it and (2, 2) must stay untouched.
    QImage direct(24, 24, QImage::Format_ARGB32);
    direct.fill(Qt::transparent);
    QPainter painter(&direct);
    renderer.renderF(&painter, QRectF(6, 6, 12, 12), State(1, VisualState::hover));
    painter.end();
    EXPECT_EQ(direct.pixel(12, 12), eightColors.at(5).rgba());
    EXPECT_EQ(qAlpha(direct.pixel(2, 2)), 0);
}

TEST(LegacyIconRender, PlacesAndRotatesTheDocument)
{
    IconFolder folder;
    // A half-width document placed at the design position (12, 0) fills the right half of the icon, at any size.
    IconFile placed = coloredIcon(1, eightColors, filledHalf);
    for (Substate& substate : placed.substates)
        substate.position = QPointF(12, 0);
    SvgIconRenderer placedRenderer(folder.write("placed", placed.bytes()));
    // The icon is 24 units wide and drawn at 48 pixels, so the design position 12 lands at pixel
    // 24. Column 10 must then be empty and column 36 painted; a position taken as pixels would
    // start the document at column 12 instead.
    QImage const large = rendered(placedRenderer, State(), QSize(48, 48));
    EXPECT_EQ(qAlpha(large.pixel(10, 24)), 0);
    EXPECT_EQ(large.pixel(36, 24), eightColors.at(0).rgba());

    // Turned half round about the icon's centre, the painted left half lies on the right.
    SvgIconRenderer rotated(folder.write("left_half", coloredIcon(1, eightColors, leftHalf).bytes()));
    QImage const upright = rendered(rotated, State());
    EXPECT_EQ(upright.pixel(4, 12), eightColors.at(0).rgba());
    EXPECT_EQ(qAlpha(upright.pixel(20, 12)), 0);
    // The renderer has already drawn this size upright, so this also shows that a kept raster is
    // not used after the rotation changes.
    rotated.setRotation(180);
    QImage const turned = rendered(rotated, State());
    EXPECT_EQ(qAlpha(turned.pixel(4, 12)), 0);
    EXPECT_EQ(turned.pixel(20, 12), eightColors.at(0).rgba());
}

TEST(LegacyIconRender, RastersAgainOnlyForANewSizeOrRotation)
{
    IconFolder folder;
    SvgIconRenderer renderer(folder.write("cached", coloredIcon(1, eightColors).bytes()));

    // The repeated size must give the same key and the new width another. The order matters for
    // what follows: 32 by 24 is drawn last, so it is the raster the next call expects to find.
    std::vector<qint64> const keys = drawnPixmaps(renderer, {QSize(24, 24), QSize(24, 24), QSize(32, 24)});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);

    qint64 const before = drawnPixmaps(renderer, {QSize(32, 24)}).at(0);
    EXPECT_EQ(before, keys[2]);
    // The size stays the same from here on, so a new key can only be due to the rotation. The
    // second draw then shows that the turned raster is kept in its turn.
    renderer.setRotation(90);
    std::vector<qint64> const turned = drawnPixmaps(renderer, {QSize(32, 24), QSize(32, 24)});
    EXPECT_NE(turned.at(0), before);
    EXPECT_EQ(turned.at(0), turned.at(1));
}

TEST(LegacyIconCache, SharesOneRendererPerPathAndKeepsNoFailure)
{
    // Asking before the cache is set up is an error, even for an icon that exists. This holds only
    // if no earlier test in the process left the cache initialised.
    EXPECT_THROW(cachedSvgIconRenderer(":/images/im/close"), std::logic_error);

    initSvgIconRendererChacher();
    SvgIconRenderer* close = cachedSvgIconRenderer(":/images/im/close");
    SvgIconRenderer* play = cachedSvgIconRenderer(":/images/common/play_pause");
    EXPECT_NE(close, play);
    // Identity of the pointer is what is checked: callers share one renderer, so a rotation set
    // through one pointer would be seen by the others.
    EXPECT_EQ(cachedSvgIconRenderer(":/images/im/close"), close);
    EXPECT_EQ(cachedSvgIconRenderer(":/images/common/play_pause"), play);
    EXPECT_EQ(close->path(), ":/images/im/close");

    // A file that failed is read again when it is asked for again, so a repaired file is then used.
    IconFolder folder;
    // An empty file is enough to make loading fail, as it has no version.
    QString const path = folder.write("late", QByteArray());
    EXPECT_THROW(cachedSvgIconRenderer(path), SvgIconLoadError);
    folder.write("late", coloredIcon(1, eightColors).bytes());
    SvgIconRenderer* late = cachedSvgIconRenderer(path);
    EXPECT_EQ(late->availableStateCount(), 1);
    EXPECT_EQ(cachedSvgIconRenderer(path), late);

    // Returns the process to the state the test began in. The renderers obtained above are not
    // used after this point.
    deinitSvgIconRendererChacher();
    EXPECT_THROW(cachedSvgIconRenderer(":/images/im/close"), std::logic_error);
}

TEST(LegacyIconBuiltIn, EveryStateOfEveryIconDraws)
{
    QStringList paths;
    for (QDirIterator it(":/images", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        paths.append(it.next());
    // Gives the icons a fixed order, so failures are reported in the same sequence on each run.
    paths.sort();
    // Without this check an empty resource tree would let the test pass, because the loop below
    // would have nothing to look at.
    ASSERT_TRUE(paths.contains(":/images/im/close"));

    // The icons drawn on another size than 24 by 24: the drop-down button's arrow and the gallery tiles' delete
    // button, kind badges and album icons.
    QMap<QString, QSize> const otherSizes{
        {QStringLiteral(":/images/controls/drop_down_button/arrow"), QSize(8, 5)},
        {QStringLiteral(":/images/different/delete_button"), QSize(18, 18)},
        {QStringLiteral(":/images/gallery/snapshot_type_icon"), QSize(18, 18)},
        {QStringLiteral(":/images/gallery/recording_type_icon"), QSize(50, 16)},
        {QStringLiteral(":/images/gallery/empty_album"), QSize(36, 36)},
        {QStringLiteral(":/images/gallery/mix_album"), QSize(36, 36)},
        {QStringLiteral(":/images/gallery/recording_album"), QSize(36, 36)},
        {QStringLiteral(":/images/gallery/snapshot_album"), QSize(36, 36)},
    };
    // The gallery's icons lie on pictures, so their drawing stands on a ground of a fixed colour, which is where
    // their strongest pixel is: their visual states are told apart by the whole picture. Of them, the badges answer
    // no pointer and look the same in every visual state but the disabled one.
    auto const onGround = [](QString const& path) {
        // Picks how the visual states are compared further down: true means by whole image, false
        // by one sampled colour.
        return path.startsWith(QLatin1String(":/images/gallery/")) ||
               path == QLatin1String(":/images/different/delete_button");
    };
    QStringList const badges{QStringLiteral(":/images/gallery/snapshot_type_icon"),
                             QStringLiteral(":/images/gallery/recording_type_icon")};

    for (QString const& path : paths) {
        SvgIconRenderer const renderer(path);
        // An icon missing from the map is expected to be 24 by 24, so a new icon of another size
        // needs an entry there.
        EXPECT_EQ(renderer.size(), otherSizes.value(path, QSize(24, 24))) << path.toStdString();
        ASSERT_GE(renderer.availableStateCount(), 1) << path.toStdString();
        for (int id = 0; id < renderer.availableStateCount(); ++id) {
            std::vector<QRgb> colors;
            std::vector<QImage> images;
            for (int v = 0; v < 4; ++v) {
                QImage const image = rendered(renderer, State(id, VisualState(v)), QSize(48, 48));
                images.push_back(image);
                int painted = 0;
                // Ends up as the last pixel in row order with an alpha of at least 128, not the
                // one with the highest alpha: the rightmost such pixel of the lowest row that has
                // one.
                QRgb strongest = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(image.pixel(x, y)) >= 128) { // a disabled picture may be see-through
                            ++painted;
                            strongest = image.pixel(x, y);
                        }
                    }
                }
                // The image has 48 * 48 = 2304 pixels, so slightly more than two in a hundred must
                // be painted. This catches a state that draws nothing or only a trace.
                EXPECT_GT(painted, 48) << path.toStdString() << " " << id << "/" << v;
                colors.push_back(strongest);
                QString name = path.mid(QStringLiteral(":/images/").size());
                // The path becomes a flat name: ":/images/im/close" with id 0 and visual state 1
                // is kept as "im_close_0_1". The numbers are filled in before the strings are
                // joined, so a percent sign in a path would not be taken for a placeholder.
                test_support::keepPicture(image, name.replace('/', '_') + QStringLiteral("_%1_%2").arg(id).arg(v));
            }
            // The visual states look different from one another.
            if (!onGround(path)) {
                // Compares normal with hover, hover with pressed and normal with disabled. Normal
                // and pressed may look alike, so an icon that returns to its normal colour while
                // pressed still passes.
                EXPECT_NE(colors[0], colors[1]) << path.toStdString();
                EXPECT_NE(colors[1], colors[2]) << path.toStdString();
                EXPECT_NE(colors[0], colors[3]) << path.toStdString();
                continue;
            }
            // Badges skip only the hover and pressed comparisons; the disabled one below applies
            // to them too.
            if (!badges.contains(path)) {
                EXPECT_NE(images[0], images[1]) << path.toStdString();
                EXPECT_NE(images[1], images[2]) << path.toStdString();
            }
            EXPECT_NE(images[0], images[3]) << path.toStdString();
        }
    }
}

TEST(LegacyIconBuiltIn, CloseTakesTheColourOfEachVisualState)
{
    SvgIconRenderer const close(":/images/im/close");
    // In the order of the visual states, normal to disabled. The last is partly see-through, with
    // alpha 191 of 255. Its green is one step below the normal one, a difference that
    // premultiplied storage alone can make: 126 * 191 / 255 rounds to 94, and 94 * 255 / 191 comes
    // back as 125.
    QRgb const expected[] = {qRgb(0x78, 0x7e, 0x83), qRgb(0x1a, 0x79, 0xf6), qRgb(0x57, 0x6f, 0xfe),
                             qRgba(0x78, 0x7d, 0x83, 0xbf)};
    for (int v = 0; v < 4; ++v) {
        QImage const image = rendered(close, State(0, VisualState(v)));
        // The crossing of the two strokes, well inside both.
        EXPECT_EQ(image.pixel(12, 12), expected[v]) << v;
        // This point lies between the upper arms of the cross, so paint here would mean that the
        // background was filled too.
        EXPECT_EQ(qAlpha(image.pixel(12, 2)), 0) << v;
    }
}
