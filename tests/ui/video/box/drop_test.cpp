/*
 * Drops files and foreign payloads onto a tile and checks which scene and playlist come of it.
 * SetUp fills a temporary folder with good, empty and misleading entries, and the tests turn their
 * names into file URLs, or write out addresses of their own, and hand them to dropOn. The tile
 * sits on slot 1, which holds no scene until sceneAt(1) or an accepted drop makes one. Results are
 * read back from the collection and from the active layer's playlist, after waiting, since the
 * drop is handled through events.
 */
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/box/box_fixture.h"
#include "tests/ui/video/overlays/drag_source.h"
#include "ui/helpers/mime_types.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// Drops from another X client onto a tile, by XDND under xdotool's pointer.
class TileDrop : public box_fixture::BoxTest
{
protected:
    void SetUp() override
    {
        BoxTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(path("green.png")));
        QImage other(64, 36, QImage::Format_RGB32);
        other.fill(Qt::darkRed);
        ASSERT_TRUE(other.save(path("red.jpg")));
        write("notes.txt", "not a picture");
        // Zero bytes under a picture's name: the suffix fits, but there is nothing to decode.
        write("empty.png", QByteArray());
        // A directory whose name ends like a picture, so a check of the suffix alone would take it
        // for one.
        QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    }

    // Composes the name without looking at the disk, so it also serves for entries that do not
    // exist, such as gone.png.
    QString path(char const* name) const { return folder.filePath(QLatin1String(name)); }
    QString url(char const* name) const { return QUrl::fromLocalFile(path(name)).toString(); }

    // A failed open leaves this helper but not its caller. From SetUp the fatal failure still
    // keeps the test body from running. The file is closed, and so flushed, when the helper
    // returns.
    void write(char const* name, QByteArray const& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Raises the window first so that no other one covers the drop point at the tile's centre. A
    // true result does not mean the tile took the data: the tests of refused drops expect true as
    // well.
    bool dropOn(ui::video::Box* tile, overlays_test::DragOffer const& offer)
    {
        tile->window()->raise();
        settle(50);
        return overlays_test::dragAndDrop(offer, tile->mapToGlobal(tile->rect().center()));
    }

    // Lists the files of the active layer in playing order. A null box or a box without an active
    // layer gives an empty list. An item that is neither image nor movie becomes "?", so it shows
    // up in a comparison instead of vanishing.
    static QStringList playlistPaths(core::video::box::IBox* box)
    {
        QStringList paths;
        auto const layer = box ? box->activeLayer() : box_fixture::LayerPtr();
        if (!layer)
            return paths;
        auto const playlist = layer->player()->playlist();
        for (int const id : playlist->orderedIdentifiers()) {
            auto const info = playlist->item(id);
            if (auto const* const image = dynamic_cast<core::video::source::info::ImageInfo const*>(info.data()))
                paths << image->file();
            else if (auto const* const movie = dynamic_cast<core::video::source::info::MovieInfo const*>(info.data()))
                paths << movie->file();
            else
                paths << QStringLiteral("?");
        }
        return paths;
    }

    QTemporaryDir folder;
};

TEST_F(TileDrop, PicturesOnAnEmptySlotMakeTheSceneWithThemAsItsPlaylist)
{
    ui::video::Box* const tile = showTile(1, QPoint(400, 300));
    // The offer holds the URIs, then a MIME type and its payload; the last two stay empty for a
    // plain file drop.
    ASSERT_TRUE(dropOn(tile, {{url("green.png"), url("red.jpg")}, {}, {}}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->idAtIndex(1) >= 0; }, 3000));
    core::video::box::IBox* const scene = collection()->boxAtIndex(1);
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), scene);
    EXPECT_EQ(playlistPaths(scene), (QStringList{path("green.png"), path("red.jpg")}));
}

TEST_F(TileDrop, APictureReplacesWhatTheScenesLayerPlayed)
{
    core::video::box::IBox* const scene = sceneAt(1);
    ui::video::Box* const tile = showTile(1, QPoint(400, 300));
    // The first drop gives the layer something to lose: had the second one appended, the list
    // would hold red.jpg and green.png.
    ASSERT_TRUE(dropOn(tile, {{url("red.jpg")}, {}, {}}));
    ASSERT_TRUE(dropOn(tile, {{url("green.png")}, {}, {}}));
    EXPECT_EQ(playlistPaths(scene), QStringList{path("green.png")});
    EXPECT_EQ(collection()->count(), 3u);
}

TEST_F(TileDrop, NothingPlayableMakesNoSceneAndChangesNoLayer)
{
    ui::video::Box* const tile = showTile(1, QPoint(400, 300));
    struct Case
    {
        char const* what;
        QStringList uris;
    } const cases[] = {
        {"a text file", {url("notes.txt")}},
        {"a web address", {QStringLiteral("http://127.0.0.1:9/picture.png")}},
        {"a missing file", {QUrl::fromLocalFile(path("gone.png")).toString()}},
        {"a folder named like a picture", {url("folder.png")}},
        {"malformed addresses", {QStringLiteral("file://%%%/x.png"), QStringLiteral(":::"), QStringLiteral("file:")}},
    };
    // The cases share one tile, so a scene wrongly made by one of them would also fail those after
    // it.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dropOn(tile, {c.uris, {}, {}}));
        // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
        // scene time to appear.
        settle(100);
        EXPECT_EQ(collection()->idAtIndex(1), -1);
        EXPECT_EQ(sceneOf(tile->renderer()->scene()), nullptr);
        EXPECT_TRUE(tile->addButton()->isVisible());
    }
}

TEST_F(TileDrop, ForeignContactPayloadsAreRefusedWithoutAScene)
{
    ui::video::Box* const tile = showTile(1, QPoint(400, 300));
    auto const serialised = [](QVariant const& value) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return bytes;
    };
    QByteArray const number = serialised(QVariant(qulonglong(42)));
    QByteArray const text = serialised(QVariant(QStringLiteral("not a number")));
    // The first two are well-formed QVariant streams, a number and a text. Three bytes are too
    // short even for the four-byte type that opens such a stream, and the last payload is empty.
    for (QByteArray const& payload : {number, text, QByteArray("\x01\x02\x03"), QByteArray()}) {
        SCOPED_TRACE(payload.toHex().toStdString());
        ASSERT_TRUE(dropOn(tile, {{}, ui::mimetypes::im::contactID(), payload}));
        settle(100);
        EXPECT_EQ(collection()->idAtIndex(1), -1);
    }
    // With files beside it, the files decide.
    ASSERT_TRUE(dropOn(tile, {{url("green.png")}, ui::mimetypes::im::contactID(), number}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->idAtIndex(1) >= 0; }, 3000));
    EXPECT_EQ(playlistPaths(collection()->boxAtIndex(1)), QStringList{path("green.png")});
}

TEST_F(TileDrop, EmptyAndHugeFilesAreTakenWithoutHarm)
{
    write("blank.mp4", QByteArray());
    {
        // The inner block closes the file before the drop. 3 << 30 is 3221225472 bytes, more than
        // a signed 32-bit integer holds, hence the qint64 operand.
        QFile huge(path("huge.mp4"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // Sparse: the size is there, the disk is not used.
        ASSERT_TRUE(huge.resize(qint64(3) << 30));
    }
    core::video::box::IBox* const scene = sceneAt(1);
    ui::video::Box* const tile = showTile(1, QPoint(400, 300));
    ASSERT_TRUE(dropOn(tile, {{url("empty.png"), url("blank.mp4"), url("huge.mp4")}, {}, {}}));
    settle(500);
    // Files without usable content still count as playlist entries; the check is on their number,
    // not on whether they play.
    EXPECT_EQ(playlistPaths(scene).size(), 3);
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), scene);
}

} // namespace
