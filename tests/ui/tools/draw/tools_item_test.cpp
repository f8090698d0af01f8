#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/tools_item_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"

#include <QBuffer>
#include <QFile>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTemporaryDir>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using tools_item_fixture::ToolsItemTest;
using ui::tools::draw::IconType;
using ui::tools::draw::ToolsItem;

QByteArray const kSquareSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                              "<rect width='16' height='16' fill='#ff0000'/></svg>";

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray png(QImage const& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The item as it shows, its tile's fill and outline transparent so that only the picture paints.
QImage shown(ToolsItem& item)
{
    return test_support::paintedAlone(item);
}

TEST_F(ToolsItemTest, RemoveButtonShowsOnlyUnderThePointerAndReportsItsOwnClick)
{
    ToolsItem* const item = place(new ToolsItem(7, QStringLiteral("draw_tools/pen"), IconType::Svg, true));
    auto* const remove = item->findChild<ui::controls::IconedButton*>(QStringLiteral("removeItemButton"));
    ASSERT_NE(remove, nullptr);
    QSignalSpy clicks(item, qOverload<int>(&ToolsItem::clicked));
    QSignalSpy removes(item, &ToolsItem::clickedRemove);
    EXPECT_FALSE(remove->isVisible());

    moveTo(item->geometry().center());
    EXPECT_TRUE(remove->isVisible());
    EXPECT_EQ(remove->size(), QSize(12, 12));
    EXPECT_EQ(remove->mapTo(item, QPoint(0, 0)), QPoint(item->width() - 12, 0)) << "the top right corner";

    clickAt(remove->mapTo(host.get(), remove->rect().center()));
    ASSERT_EQ(removes.count(), 1);
    EXPECT_EQ(removes.at(0).at(0).toInt(), 7);
    EXPECT_EQ(clicks.count(), 0) << "the remove button's click is not the item's";

    moveTo(QPoint(-1, -1));
    EXPECT_FALSE(remove->isVisible());
}

TEST_F(ToolsItemTest, ClickAndKeysReportTheIdentifier)
{
    // The click lands on the picture, which leaves the pointer to the item.
    ToolsItem* const item = place(new ToolsItem(3, kSquareSvg, IconType::Svg, false));
    EXPECT_EQ(item->itemId(), 3);
    EXPECT_EQ(item->findChild<ui::controls::IconedButton*>(), nullptr) << "not removable";
    QSignalSpy clicks(item, qOverload<int>(&ToolsItem::clicked));
    QSignalSpy removes(item, &ToolsItem::clickedRemove);

    clickAt(item->geometry().center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 3);

    // The click gave the item the focus; the keys activate it as the click did.
    ASSERT_TRUE(waitFor([&] { return item->hasFocus(); }));
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return"), QStringLiteral("space")}));
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(2).at(0).toInt(), 3);
    EXPECT_EQ(removes.count(), 0);
}

TEST_F(ToolsItemTest, HoverGlidesTheTileToItsHoverColours)
{
    ToolsItem* const item = place(new ToolsItem(1, solid(QSize(4, 4), Qt::black), false));
    ui::common::ColorTable fill(QColor(10, 10, 10), QColor(200, 200, 200), QColor(90, 90, 90), QColor(40, 40, 40));
    ui::common::ColorTable outline(QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0), QColor(50, 50, 50));
    item->setBackgroundColor(fill);
    item->setBorderColor(outline);
    settle();
    QPoint const inside(4, 16);
    EXPECT_EQ(shown(*item).pixelColor(inside), QColor(10, 10, 10));

    moveTo(item->geometry().center());
    EXPECT_EQ(shown(*item).pixelColor(inside), QColor(200, 200, 200));
    QColor const edge = shown(*item).pixelColor(0, 16);
    EXPECT_GT(edge.red(), 100) << "the outline takes the hover colour";
    EXPECT_LT(edge.blue(), 60);

    moveTo(QPoint(-1, -1));
    EXPECT_EQ(shown(*item).pixelColor(inside), QColor(10, 10, 10));
}

// A raster picture no larger than the item sits at its own size in the middle (halves in whole pixels); one larger
// in either direction is stretched over the whole item, whatever its proportions. Where a stretched picture's halves
// meet, the column may go either way.
TEST_F(ToolsItemTest, RasterPictureIsCentredOrStretched)
{
    struct Case
    {
        char const* name;
        QSize image;
        QRect red; // where the picture's red left half lands in the 41 by 41 item
    };
    Case const cases[] = {
        {"smaller, odd sizes", QSize(12, 10), QRect(14, 15, 6, 10)},
        {"as large as the item", QSize(40, 41), QRect(0, 0, 20, 41)},
        {"wider only", QSize(82, 20), QRect(0, 0, 20, 41)},
        {"taller only", QSize(20, 90), QRect(0, 0, 20, 41)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = solid(c.image, Qt::blue);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width() / 2; ++x)
                picture.setPixelColor(x, y, Qt::red);
        ToolsItem* const item = place(new ToolsItem(1, picture, false), QSize(41, 41));
        QImage const seen = shown(*item);
        bool const stretched = c.image.width() > 41 || c.image.height() > 41;
        int misplaced = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                if (!stretched || x != 20)
                    misplaced += (seen.pixelColor(x, y) == QColor(Qt::red)) != c.red.contains(x, y);
        EXPECT_EQ(misplaced, 0);
        if (stretched)
            EXPECT_EQ(seen.pixelColor(40, 40), QColor(Qt::blue)) << "the whole item is covered";
    }
}

TEST_F(ToolsItemTest, PicturesFromPathsAndData)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const svgFile = folder.filePath(QStringLiteral("square.svg"));
    QString const pngFile = folder.filePath(QStringLiteral("square.png"));
    {
        QFile file(svgFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSquareSvg);
    }
    ASSERT_TRUE(solid(QSize(8, 8), Qt::red).save(pngFile));

    // A vector picture from a file only when the suffix is exactly "svg"; anything else names a theme icon.
    {
        ToolsItem item(1, svgFile, IconType::Svg, false);
        auto* const svg = item.findChild<QSvgWidget*>();
        ASSERT_NE(svg, nullptr);
        EXPECT_TRUE(svg->renderer()->isValid());
        EXPECT_EQ(svg->size(), QSize(16, 16));
    }
    for (QString const& name : {QStringLiteral("draw_tools/pen"), QStringLiteral("square.SVG")}) {
        SCOPED_TRACE(name.toStdString());
        ToolsItem item(1, name, IconType::Svg, false);
        EXPECT_EQ(item.findChild<QSvgWidget*>(), nullptr);
        EXPECT_NE(test_support::descendantOfType<ui::controls::SvgIconWidget>(&item), nullptr);
    }

    // Raster from a file and from PNG data paint the same small red square in the middle.
    ToolsItem* const fromFile = place(new ToolsItem(1, pngFile, IconType::Raster, false));
    EXPECT_EQ(shown(*fromFile).pixelColor(16, 16), QColor(Qt::red));
    EXPECT_NE(shown(*fromFile).pixelColor(8, 16), QColor(Qt::red));
    ToolsItem* const fromData = place(new ToolsItem(1, png(solid(QSize(8, 8), Qt::red)), IconType::Raster, false));
    EXPECT_EQ(shown(*fromData).pixelColor(16, 16), QColor(Qt::red));

    // What cannot be read paints nothing but the tile.
    ToolsItem* const missing =
        place(new ToolsItem(1, folder.filePath(QStringLiteral("none.png")), IconType::Raster, false));
    EXPECT_EQ(shown(*missing).pixelColor(16, 16).alpha(), 0);
}

TEST_F(ToolsItemTest, UnreadableVectorDataShowsAnEmptyArea)
{
    ToolsItem* const item = place(new ToolsItem(1, QByteArray("<svg not closed"), IconType::Svg, false));
    auto* const svg = item->findChild<QSvgWidget*>();
    ASSERT_NE(svg, nullptr);
    EXPECT_FALSE(svg->renderer()->isValid());
    EXPECT_EQ(svg->size(), QSize(16, 16));
    QImage const seen = shown(*item);
    QRect const area(svg->mapTo(item, QPoint(0, 0)), svg->size());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_EQ(seen.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

} // namespace
