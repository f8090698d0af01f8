#include "libcore/video/time/skin_list.h"

#include "libcore/data_storing/app_settings_object.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using core::video::time::SkinList;

// The thumbnails come back through a future watcher, which needs an application object.
VZ_USE_TEST_MAIN(gui_application);

namespace skin_list_test {

QStringList builtInPaths()
{
    QStringList paths;
    for (int n = 1; n <= 7; ++n)
        paths << QStringLiteral(":plugins/clocks/clock%1.svg").arg(n);
    return paths;
}

bool hasVisiblePixels(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// Writes thumbnail records into the list's own store object, as an earlier run of the program would have.
class StoredThumbnails : public core::AppSettingsObject
{
public:
    StoredThumbnails() { initFromRootTree({QStringLiteral("video"), QStringLiteral("time")}); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }

    bool append(QString const& skin, QColor const& color, QImage const& image)
    {
        Record record;
        record.values = {skin, color, image};
        if (!record.save(true))
            return false;
        QVector<int> ids = getObjectsID(QStringLiteral("color_skin_list"));
        ids.append(record.ID());
        return setObjectsID(QStringLiteral("color_skin_list"), ids, false);
    }

private:
    struct Record : core::AppSettingsObject
    {
        QVariantList values;
        void loadFromSettings() override {}
        bool saveToSettings(bool) override
        {
            return setValue(QStringLiteral("skin_file"), values.at(0)) &&
                   setValue(QStringLiteral("skin_color"), values.at(1)) &&
                   setValue(QStringLiteral("thumbnail"), values.at(2));
        }
    };
};

} // namespace skin_list_test

using namespace skin_list_test;

TEST(SkinList, ThumbnailsAreMadeOnceAndThenComeFromTheStore)
{
    QStringList generated;
    {
        SkinList list;
        EXPECT_EQ(list.skins(), builtInPaths());
        // On a fresh store every skin is due; another test of this program may have cached some already.
        QStringList due;
        for (QString const& path : builtInPaths())
            if (list.thumbnail(path).isNull())
                due << path;
        QSignalSpy spy(&list, &SkinList::thumbnailChanged);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return spy.count() >= due.size(); }, 30000))
            << spy.count() << " of " << due.size();
        for (auto const& arguments : spy)
            generated << arguments.at(0).toString();
        // One at a time, in list order.
        EXPECT_EQ(generated, due);
        for (QString const& path : builtInPaths()) {
            QImage const thumbnail = list.thumbnail(path);
            ASSERT_FALSE(thumbnail.isNull()) << path.toStdString();
            EXPECT_EQ(thumbnail.size(), QSize(114, 78));
            if (!due.contains(path))
                continue;
            EXPECT_EQ(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(hasVisiblePixels(thumbnail)) << path.toStdString();
            test_support::keepPicture(thumbnail,
                                      QStringLiteral("thumbnail_") + path.section('/', -1).section('.', 0, 0));
        }
        EXPECT_TRUE(list.thumbnail(QStringLiteral(":plugins/clocks/clock_5.svg")).isNull());
    }

    // A second list on the same store has every thumbnail at once and makes none.
    SkinList again;
    QSignalSpy spy(&again, &SkinList::thumbnailChanged);
    for (QString const& path : builtInPaths())
        EXPECT_EQ(again.thumbnail(path).size(), QSize(114, 78)) << path.toStdString();
    EXPECT_FALSE(test_support::eventuallyRunningEvents([&] { return spy.count() > 0; }, 500));
}

TEST(SkinList, BrokenSkinGivesANullThumbnail)
{
    EXPECT_TRUE(core::video::time::makeSkinThumbnail(QStringLiteral("/dev/zero"), Qt::white).isNull());
    EXPECT_TRUE(core::video::time::makeSkinThumbnail(QStringLiteral(":plugins/clocks/none.svg"), Qt::white).isNull());
    QImage const made = core::video::time::makeSkinThumbnail(QStringLiteral(":plugins/clocks/clock4.svg"), Qt::red);
    EXPECT_EQ(made.size(), QSize(114, 78));
    // Fitted by width ("12:43" is wider than 114:78) and centred: the top and bottom rows stay clear.
    EXPECT_EQ(qAlpha(made.pixel(57, 0)), 0);
    EXPECT_EQ(qAlpha(made.pixel(57, 77)), 0);
}

TEST(SkinList, StoredThumbnailIsUsedWhateverItsColour)
{
    // Two records for one skin: the later one wins, and its other colour does not make it stale.
    QImage first(114, 78, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::green);
    QImage later(114, 78, QImage::Format_ARGB32_Premultiplied);
    later.fill(Qt::blue);
    {
        StoredThumbnails stored;
        ASSERT_TRUE(stored.append(QStringLiteral(":plugins/clocks/clock3.svg"), Qt::green, first));
        ASSERT_TRUE(stored.append(QStringLiteral(":plugins/clocks/clock3.svg"), QColor("#123456"), later));
    }
    SkinList list;
    QSignalSpy spy(&list, &SkinList::thumbnailChanged);
    QImage const loaded = list.thumbnail(QStringLiteral(":plugins/clocks/clock3.svg"));
    EXPECT_EQ(loaded.size(), later.size());
    EXPECT_EQ(loaded.pixel(1, 1), later.pixel(1, 1));
    // Let any generation still due (when this runs first) finish: clock3 is never among them.
    test_support::eventuallyRunningEvents([&] { return false; }, 1500);
    for (auto const& arguments : spy)
        EXPECT_NE(arguments.at(0).toString(), QStringLiteral(":plugins/clocks/clock3.svg"));
    EXPECT_EQ(list.thumbnail(QStringLiteral(":plugins/clocks/clock3.svg")).size(), later.size());
}
