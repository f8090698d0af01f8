#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/svg/svg_factory.h"
#include "ui/common/theme/svg/svg_renderer.h"
#include "ui/common/theme/svg/svg_visual_icon.h"

#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>

#include <climits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using ui::common::State;
using ui::common::SvgIconRenderer;
using ui::common::VisualState;
using ui::common::theme::ColorMap;
using ui::common::theme::IconStatePaths;
using ui::common::theme::SvgFactory;
using ui::common::theme::SvgRenderer;

namespace {

VisualState const visualStates[] = {VisualState::normal, VisualState::hover, VisualState::pressed,
                                    VisualState::disabled};
char const* const stateWords[] = {"normal", "hover", "pressed", "disable"};

// Each group takes a colour of its own in every state, so that a wrong state or group shows in the pixels.
QMap<QString, QColor> groupColors(int shift)
{
    QMap<QString, QColor> colors;
    int shade = 1;
    for (char const* group : {"accent", "icons", "icons-accent"})
        for (char const* state : stateWords)
            colors.insert(QString("%1::%2").arg(group, state), QColor::fromRgb((shade++ * 17 + shift) % 256, 60, 180));
    colors.insert("error", QColor::fromRgb(230, (10 + shift) % 256, 20));
    return colors;
}

// Four 4-unit wide columns of a 16 by 4 document, each filled with one colour text.
QByteArray columns(QStringList const& fills)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"4\">";
    for (int i = 0; i < fills.size(); ++i)
        svg += QString("<rect x=\"%1\" width=\"4\" height=\"4\" fill=\"%2\"/>").arg(i * 4).arg(fills[i]).toUtf8();
    return svg + "</svg>";
}

// Icon files of a test, in a folder removed with it.
class IconFolder
{
public:
    QString path(QString const& name = QString()) const
    {
        return QDir(QString::fromStdString(m_folder.str())).filePath(name);
    }
    QString write(QString const& name, QByteArray const& contents) const
    {
        EXPECT_TRUE(test_support::writeFile(path(name), contents)) << name.toStdString();
        return path(name);
    }

private:
    test_support::TempFolder m_folder;
};

// A transparent picture of the given size with what draw paints over its whole rectangle.
template <typename Draw> QImage picture(QSize size, Draw&& draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(&painter, QRect(QPoint(), size));
    return image;
}

QImage drawn(SvgRenderer& renderer, QSize size)
{
    return picture(size, [&](QPainter* painter, QRect const& rect) { renderer.render(painter, rect); });
}

QImage drawn(SvgIconRenderer const& renderer, State const& state, QSize size)
{
    return picture(size, [&](QPainter* painter, QRect const& rect) { renderer.render(painter, rect, state); });
}

bool blank(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The colours of the image's opaque pixels.
QSet<QRgb> opaqueColours(QImage const& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    return colours;
}

// A device that keeps, for each pixmap drawn on it, the pixmap's identity and pixel size: a new identity means the
// icon rasterised again, the same one that it copied its last raster.
class RasterSpy : public QPaintDevice
{
public:
    struct Copy
    {
        qint64 key;
        QSize pixels;
    };

    explicit RasterSpy(qreal ratio = 1.0) : m_ratio(ratio) {}
    std::vector<Copy> const& copies() const { return m_engine.copies; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        if (metric == PdmDevicePixelRatioScaled)
            return qRound(m_ratio * devicePixelRatioFScale());
        if (metric == PdmDevicePixelRatio)
            return qMax(1, int(m_ratio));
        if (metric == PdmDepth)
            return 32;
        if (metric == PdmNumColors)
            return INT_MAX;
        // Sizes in pixels and millimetres, and resolutions: any plausible value serves.
        return 96;
    }

private:
    struct Engine : QPaintEngine
    {
        // With every feature the painter hands each pixmap over as it is, rather than a scaled copy of it.
        Engine() : QPaintEngine(AllFeatures) {}
        std::vector<Copy> copies;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(QPaintEngineState const&) override {}
        Type type() const override { return User; }
        void drawPixmap(QRectF const&, QPixmap const& pixmap, QRectF const&) override
        {
            copies.push_back({pixmap.cacheKey(), pixmap.size()});
        }
    };
    qreal m_ratio;
    mutable Engine m_engine;
};

// How many rasters the icon made over the drawings at the given sizes (pixmaps that no earlier drawing of the test
// showed), and the pixel size of the last one.
std::pair<std::size_t, QSize> rastersFor(SvgRenderer& renderer, RasterSpy& spy, std::vector<int> const& sizes,
                                         std::set<qint64>& seen)
{
    std::size_t const before = spy.copies().size();
    {
        QPainter painter(&spy);
        for (int size : sizes)
            renderer.render(&painter, QRect(0, 0, size, size));
    }
    std::size_t rasters = 0;
    for (std::size_t i = before; i < spy.copies().size(); ++i)
        rasters += seen.insert(spy.copies()[i].key).second;
    return {rasters, spy.copies().empty() ? QSize() : spy.copies().back().pixels};
}

} // namespace

TEST(ThemeSvgRecolour, PlaceholdersTakeTheMapColourOfTheStateDrawn)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    IconFolder folder;
    // A group alone follows the state; a full key, a status word and a key naming no colour do not.
    QString const path =
        folder.write("icon.svg", columns({"&icons&", "&icons-accent&", "&accent::normal&", "&error&"}));
    QString const unknown = folder.write("unknown.svg", columns({"&icons::active&", "&nosuch&", "&icons::disable&"}));
    for (int i = 0; i < 4; ++i) {
        QString const word = stateWords[i];
        SCOPED_TRACE(word.toStdString());
        SvgRenderer renderer(path, map, visualStates[i]);
        EXPECT_EQ(renderer.size(), QSize(16, 4));
        QImage const image = drawn(renderer, QSize(16, 4));
        test_support::keepPicture(image.scaled(64, 16), "recolour_" + word);
        EXPECT_EQ(QColor(image.pixel(1, 1)), (*map)["icons::" + word]);
        EXPECT_EQ(QColor(image.pixel(5, 1)), (*map)["icons-accent::" + word]);
        EXPECT_EQ(QColor(image.pixel(9, 1)), (*map)["accent::normal"]);
        EXPECT_EQ(QColor(image.pixel(13, 1)), (*map)["error"]);

        SvgRenderer unknownRenderer(unknown, map, visualStates[i]);
        QImage const other = drawn(unknownRenderer, QSize(16, 4));
        EXPECT_EQ(other.pixel(1, 1), qRgb(0, 0, 0));
        EXPECT_EQ(other.pixel(5, 1), qRgb(0, 0, 0));
        EXPECT_EQ(QColor(other.pixel(9, 1)), (*map)["icons::disable"]);
    }
}

TEST(ThemeSvgRecolour, TextThatIsNoPlaceholderStaysAsWritten)
{
    // The map knows these texts as keys, so any of them taken for a placeholder would become a colour.
    QMap<QString, QColor> colors = groupColors(0);
    colors.insert("Icons", QColor("#ff0000"));
    colors.insert("icons2", QColor("#ff0000"));
    colors.insert("green", QColor("#ff0000"));
    auto const map = std::make_shared<ColorMap>(colors);
    IconFolder folder;
    // An ampersand left in an attribute is no well-formed XML: such a document draws nothing at all.
    for (char const* text : {"&Icons&", "&icons2&"}) {
        SCOPED_TRACE(text);
        SvgRenderer renderer(folder.write("plain.svg", columns({text})), map, VisualState::normal);
        EXPECT_TRUE(blank(drawn(renderer, QSize(16, 4))));
    }
    // An entity reference ends with a semicolon and is the XML reader's to expand.
    QByteArray const svg = "<!DOCTYPE svg [<!ENTITY green \"#00ff00\">]>"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"4\">"
                           "<rect width=\"4\" height=\"4\" fill=\"&green;\"/>"
                           "<rect x=\"4\" width=\"4\" height=\"4\" fill=\"&icons&\"/></svg>";
    SvgRenderer renderer(folder.write("entity.svg", svg), map, VisualState::hover);
    QImage const image = drawn(renderer, QSize(8, 4));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(5, 1)), (*map)["icons::hover"]);
}

TEST(ThemeSvgRecolour, AColourChangeRedrawsAtTheNextPaintEvenAtTheSameSize)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    IconFolder folder;
    SvgRenderer renderer(folder.write("icon.svg", columns({"&icons&"})), map, VisualState::pressed);
    EXPECT_EQ(QColor(drawn(renderer, QSize(16, 4)).pixel(1, 1)), (*map)["icons::pressed"]);
    QColor const before = (*map)["icons::pressed"];

    map->changeColors(groupColors(100));
    ASSERT_NE((*map)["icons::pressed"], before);
    QImage const after = drawn(renderer, QSize(16, 4));
    EXPECT_EQ(QColor(after.pixel(1, 1)), (*map)["icons::pressed"]);
    // renderF draws the document, which follows the change as well.
    map->changeColors(groupColors(50));
    QImage const image =
        picture(QSize(16, 4), [&](QPainter* painter, QRect const& rect) { renderer.renderF(painter, QRectF(rect)); });
    EXPECT_EQ(QColor(image.pixel(1, 1)), (*map)["icons::pressed"]);
}

TEST(ThemeSvgRecolour, RenderStretchesOverTheRectangleAndSkipsEmptyOnes)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    IconFolder folder;
    SvgRenderer renderer(folder.write("icon.svg", columns({"&icons&", "&error&"})), map, VisualState::normal);
    // Drawn over 16 by 16, the 16 by 4 document is stretched: its first column fills the left quarter.
    QImage const tall = drawn(renderer, QSize(16, 16));
    EXPECT_EQ(QColor(tall.pixel(1, 14)), (*map)["icons::normal"]);
    EXPECT_EQ(QColor(tall.pixel(5, 14)), (*map)["error"]);
    EXPECT_EQ(qAlpha(tall.pixel(13, 14)), 0);
    // A zero width leaves nothing to draw, then a real size draws again.
    EXPECT_TRUE(blank(drawn(renderer, QSize(0, 16))));
    EXPECT_EQ(QColor(drawn(renderer, QSize(16, 4)).pixel(1, 1)), (*map)["icons::normal"]);
    // Drawn at an offset, the raster lands at the rectangle's corner.
    QImage const offset =
        picture(QSize(32, 8), [&](QPainter* painter, QRect const&) { renderer.render(painter, QRect(16, 4, 16, 4)); });
    EXPECT_EQ(qAlpha(offset.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(offset.pixel(17, 5)), (*map)["icons::normal"]);
}

TEST(ThemeSvgRaster, RastersAreRemadeOnlyForNewSizesColoursAndRatios)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    IconFolder folder;
    SvgRenderer renderer(folder.write("icon.svg", columns({"&icons&"})), map, VisualState::normal);
    RasterSpy spy;
    std::set<qint64> seen;
    EXPECT_EQ(rastersFor(renderer, spy, {16, 16, 16}, seen).first, 1u);
    EXPECT_EQ(rastersFor(renderer, spy, {24, 16, 24, 16}, seen).first, 4u);
    // A colour change is only a flag: the next paint, at the same size, rasterises once.
    map->changeColors(groupColors(30));
    map->changeColors(groupColors(60));
    EXPECT_EQ(rastersFor(renderer, spy, {16, 16}, seen).first, 1u);

    // On a device of ratio 2 the raster has two pixels per unit; back on ratio 1 its logical size is twice the
    // rectangle's, so it is made again.
    RasterSpy sharp(2.0);
    auto const atTwo = rastersFor(renderer, sharp, {16, 16}, seen);
    EXPECT_EQ(atTwo.first, 1u);
    EXPECT_EQ(atTwo.second, QSize(32, 32));
    auto const atOne = rastersFor(renderer, spy, {16}, seen);
    EXPECT_EQ(atOne.first, 1u);
    EXPECT_EQ(atOne.second, QSize(16, 16));
    // A ratio that leaves the rounded logical size alone keeps the raster.
    RasterSpy nearlyOne(1.03);
    EXPECT_EQ(rastersFor(renderer, nearlyOne, {16}, seen).first, 0u);
}

TEST(ThemeSvgFailures, MissingUnreadableAndInvalidFilesDrawNothing)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    IconFolder folder;
    QDir(folder.path()).mkdir("folder.svg");
    struct Case
    {
        QString path;
        std::vector<std::string> logged;
    } const cases[] = {
        {folder.path("missing.svg"),
         {"icon with path '" + folder.path("missing.svg").toStdString() + "' not found",
          "can't open icon with path '" + folder.path("missing.svg").toStdString() + "'"}},
        {folder.path("folder.svg"), {"can't open icon with path '" + folder.path("folder.svg").toStdString() + "'"}},
        {folder.write("text.svg", "not an svg &icons&"), {}},
        {folder.write("empty.svg", ""), {}},
        {folder.write("cut.svg", columns({"&icons&"}).left(60)), {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::unique_ptr<SvgRenderer> renderer;
        auto const records = test_support::recordsLoggedBy(
            [&] { renderer = std::make_unique<SvgRenderer>(c.path, map, VisualState::normal); });
        ASSERT_EQ(records.size(), c.logged.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].text, c.logged[i]);
            EXPECT_EQ(records[i].level, "ERROR");
            EXPECT_EQ(records[i].module, "ui");
        }
        EXPECT_EQ(renderer->size(), QSize(-1, -1));
        EXPECT_EQ(renderer->size(), QSize(-1, -1));
        EXPECT_TRUE(blank(drawn(*renderer, QSize(16, 16))));
    }
}

TEST(ThemeSvgFactory, UnknownKeysGiveIconsWithoutStates)
{
    SvgFactory const factory(std::make_shared<ColorMap>(groupColors(0)), ":/themes/icons/");
    auto const icon = factory.iconRenderer("no/such/key");
    EXPECT_EQ(icon->availableStateCount(), 0);
    EXPECT_EQ(icon->size(), QSize(-1, -1));
    EXPECT_TRUE(blank(drawn(*icon, State(), QSize(24, 24))));
}

TEST(ThemeSvgFactory, StatesPickTheirLogicalAndVisualFiles)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    IconFolder folder;
    // Two logical states; the second's files differ by visual state in size and placeholder.
    QString const first = folder.write("first.svg", columns({"&icons&", "&icons&", "&icons&", "&icons&"}));
    auto documentOf = [](int width, char const* fill) {
        return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"4\">"
                       "<rect width=\"%1\" height=\"4\" fill=\"%2\"/></svg>")
            .arg(width)
            .arg(fill)
            .toUtf8();
    };
    IconStatePaths const second{
        folder.write("n.svg", documentOf(8, "&icons&")), folder.write("h.svg", documentOf(10, "&accent::pressed&")),
        folder.write("p.svg", documentOf(12, "&icons&")), folder.write("d.svg", documentOf(14, "&icons&"))};
    SvgFactory const factory(map, ":/themes/icons/");
    SvgIconRenderer icon({factory.visualIcon({first, first, first, first}), factory.visualIcon(second)});
    ASSERT_EQ(icon.availableStateCount(), 2);
    EXPECT_EQ(icon.size(), QSize(16, 4));

    QImage const hover = drawn(icon, State(1, VisualState::hover), QSize(16, 4));
    EXPECT_EQ(QColor(hover.pixel(1, 1)), (*map)["accent::pressed"]);
    // The size still reports the first logical state, at the visual state last set on it.
    EXPECT_EQ(icon.size(), QSize(16, 4));
    QImage const disabled = drawn(icon, State(0, VisualState::disabled), QSize(16, 4));
    EXPECT_EQ(QColor(disabled.pixel(1, 1)), (*map)["icons::disable"]);
    // Rotation is not a theme icon's business.
    icon.setRotation(90);
    EXPECT_EQ(drawn(icon, State(0, VisualState::disabled), QSize(16, 4)), disabled);
    // Ids outside the icon's states draw nothing.
    EXPECT_TRUE(blank(drawn(icon, State(2, VisualState::normal), QSize(16, 4))));
    EXPECT_TRUE(blank(drawn(icon, State(-1, VisualState::normal), QSize(16, 4))));
}

TEST(ThemeSvgFactory, BuiltInIconsDrawInTheIconColourOfEachState)
{
    auto const map = std::make_shared<ColorMap>(groupColors(0));
    SvgFactory const factory(map, ":/themes/icons/");
    for (char const* key : {"common_settings", "common_play", "audio_mic", "header_close"}) {
        SCOPED_TRACE(key);
        auto const icon = factory.iconRenderer(key);
        ASSERT_GT(icon->availableStateCount(), 0);
        EXPECT_EQ(icon->size(), QSize(24, 24));
        for (int id = 0; id < icon->availableStateCount(); ++id)
            for (int i = 0; i < 4; ++i) {
                QImage const image = drawn(*icon, State(id, visualStates[i]), QSize(48, 48));
                test_support::keepPicture(
                    image, QString("%1_%2_%3").arg(QString(key).replace('/', '_')).arg(id).arg(stateWords[i]));
                QSet<QRgb> const colours = opaqueColours(image);
                ASSERT_FALSE(colours.isEmpty()) << id << " " << stateWords[i];
                // The built-in icons take their colours from the state's icon colours alone.
                bool const inStateColours = colours.contains((*map)[QString("icons::") + stateWords[i]].rgb()) ||
                                            colours.contains((*map)[QString("icons-accent::") + stateWords[i]].rgb()) ||
                                            colours.contains((*map)[QString("accent::") + stateWords[i]].rgb());
                EXPECT_TRUE(inStateColours) << id << " " << stateWords[i];
                if (i != 0) {
                    EXPECT_FALSE(colours.contains((*map)["icons::normal"].rgb())) << id << " " << stateWords[i];
                }
            }
    }
}
