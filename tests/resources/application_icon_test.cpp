#include "libcore/feature/config.h"
#include "libcore/feature/ui_feature_manager.h"

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QImageReader>

VZ_USE_TEST_MAIN(gui_application);

using core::feature::UIFeatureManager;

// The windows take their icon from the path the build's features name, so both flavours' paths must load, with a
// picture for each size the desktop asks for.
TEST(ApplicationIcon, EachFlavourNamesAnIconWithEverySizeTheDesktopAsksFor)
{
    for (wchar_t const* suffix : {L"_regular", L"_lite"}) {
        core::feature::Config config = core::feature::createFromDefines();
        config.applicationIconNameSuffix = suffix;
        QString const path = UIFeatureManager(config).applicationIconPath();
        SCOPED_TRACE(path.toStdString());

        QIcon const icon(path);
        ASSERT_FALSE(icon.isNull());
        QList<QSize> const sizes = icon.availableSizes();
        for (int side : {16, 32, 48, 256})
            EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;

        for (int side : {16, 256}) {
            QImage const image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), QSize(side, side));
            // A rounded square: clear in the corners, the themes' accent blue along the edges, and the white camera
            // in the middle.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(image.pixel(side - 1, side - 1)), 0);
            EXPECT_EQ(image.pixel(side / 2, 1), qRgb(0x40, 0x94, 0xF7));
            EXPECT_EQ(image.pixel(side * 2 / 5, side / 2), qRgb(0xFF, 0xFF, 0xFF));
            if (suffix == std::wstring(L"_regular"))
                test_support::keepPicture(image, QString("application_icon_%1").arg(side));
        }
    }
}
