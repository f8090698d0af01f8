#include "libcore/video/pip/type.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist_menu/playlist_menu_fixture.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <chrono>

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_menu_test {

namespace {

namespace info = core::video::source::info;
using std::chrono::seconds;

QString const folderKey = QStringLiteral("ui/open_playlist_folder");

// What a playlist holds, item by item, as the user sees it.
struct ItemView
{
    info::Type type;
    QString name;
    bool operator==(ItemView const& other) const { return type == other.type && name == other.name; }
};

std::vector<ItemView> itemsOf(PlaylistPtr const& playlist)
{
    std::vector<ItemView> items;
    for (int const id : playlist->orderedIdentifiers()) {
        auto const item = playlist->item(id);
        items.push_back({item ? item->type() : info::Type::None, item ? item->name() : QString()});
    }
    return items;
}

class PlaylistFile : public PlaylistMenuTest
{
protected:
    void SetUp() override
    {
        PlaylistMenuTest::SetUp();
        root = QString::fromStdString(folder.str());
        QDir().mkpath(root + "/lists");
        QDir().mkpath(root + "/other");
    }

    // A playlist of four kinds and a common duration of its own, in the first layer of the first scene.
    PlaylistPtr filledPlaylist()
    {
        auto const playlist = playlistOf(layerOf(0));
        // The store of the scenes lives on from one test of the program to the next.
        playlist->clear();
        playlist->setCommonDuration(seconds(17));
        auto const image = QSharedPointer<info::ImageInfo>::create(root + "/picture.png");
        image->setDuration(seconds(9));
        playlist->pushSources({image, QSharedPointer<info::BlankInfo>::create(QColor(0x41, 0x89, 0x84)),
                               QSharedPointer<info::MovieInfo>::create(root + "/movie.mp4"),
                               QSharedPointer<info::YoutubeInfo>::create("https://www.youtube.com/watch?v=x", "Web",
                                                                         info::YoutubeInfo::Quality(1))});
        return playlist;
    }

    // The layers facade's ID of the layer whose player plays that playlist.
    int layerIdOfPlaylist(PlaylistPtr const& playlist) const
    {
        for (int const id : collection()->allBoxIDs()) {
            core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr;
            if (!box)
                continue;
            for (LayerPtr const& layer : box->layers())
                if (playlistOf(layer) == playlist)
                    return layerIdOf(layer);
        }
        return 0;
    }

    // Runs the load or save with the file dialog answered by typing the path (Escape for an empty one). The
    // warning that a failed file brings is noted and closed.
    bool run(bool load, PlaylistPtr const& playlist, QString const& path)
    {
        return runFor(load, layerIdOfPlaylist(playlist), path);
    }

    bool runFor(bool load, int layerId, QString const& path)
    {
        answer = FileDialogAnswer();
        warning.clear();
        auto const dialogStep = answerFileDialog(path, answer);
        WhenReady const warningStep([] { return shownDialog<ui::dialogs::WarningDialog>() != nullptr; },
                                    [this] {
                                        auto* const dialog = shownDialog<ui::dialogs::WarningDialog>();
                                        warning = dialog->title();
                                        QTest::qWait(100);
                                        dialog->reject();
                                    });
        ui::video::playlist::LoadSavePlaylistDialog dialog;
        bool const result = load ? dialog.execLoad(core(), layerId) : dialog.execSave(core(), layerId);
        settle();
        EXPECT_TRUE(answer.answered) << "no file dialog opened";
        return result;
    }

    static QString remembered() { return QSettings().value(folderKey).toString(); }

    test_support::TempFolder folder;
    QString root;
    FileDialogAnswer answer;
    QString warning;
};

// Saved from one layer and opened into a layer of another scene, the file gives the same items in the same order
// with the same common duration; the other layer's earlier items are gone.
TEST_F(PlaylistFile, RoundTripIntoAnotherLayer)
{
    auto const source = filledPlaylist();
    QString const path = root + "/lists/show.mpl4";
    EXPECT_TRUE(run(false, source, path));
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    ASSERT_TRUE(QFileInfo(path).size() > 0);

    auto const target = playlistOf(layerOf(1));
    target->pushSources({QSharedPointer<info::BlankInfo>::create(Qt::white)});
    EXPECT_TRUE(run(true, target, path));
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    EXPECT_EQ(itemsOf(target), itemsOf(source));
    ASSERT_EQ(target->count(), 4);
    EXPECT_EQ(target->commonDuration(), seconds(17));
    auto const image = target->item(target->orderedIdentifiers().front()).objectCast<info::ImageInfo>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->file(), root + "/picture.png");
    EXPECT_EQ(image->duration(), seconds(9));
    auto const colour = target->item(target->orderedIdentifiers()[1]).objectCast<info::BlankInfo>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->color(), QColor(0x41, 0x89, 0x84));
    EXPECT_EQ(remembered(), root + "/lists");
}

// Files that are not playlists, or are cut short, are refused whole: the playlist keeps its items and duration,
// the user is warned and the folder is not remembered.
TEST_F(PlaylistFile, AFileThatCannotBeReadLeavesThePlaylistAsItWas)
{
    auto const playlist = filledPlaylist();
    QString const good = root + "/lists/good.mpl4";
    ASSERT_TRUE(run(false, playlist, good));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const bytes = file.readAll();
    file.close();
    auto const before = itemsOf(playlist);
    QSettings().remove(folderKey);

    struct Damaged
    {
        char const* name;
        QByteArray content;
        // Grown, sparse, to that size after the content: far beyond any playlist.
        qint64 size = 0;
    };
    for (Damaged const& damaged : {Damaged{"truncated", bytes.left(bytes.size() - 7)}, Damaged{"empty", QByteArray()},
                                   Damaged{"foreign", QByteArray("\x89PNG\r\n\x1a\n not a playlist at all", 30)},
                                   Damaged{"trailing", bytes + QByteArray("junk")},
                                   Damaged{"huge_count", QByteArray::fromHex("02000000117fffffff")},
                                   Damaged{"oversized", bytes, qint64(65) << 20}}) {
        QString const path = root + "/other/" + damaged.name + ".mpl4";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged.content);
        if (damaged.size > 0)
            ASSERT_TRUE(out.resize(damaged.size));
        out.close();
        EXPECT_TRUE(run(true, playlist, path)) << "a file was chosen";
        EXPECT_EQ(warning, "The playlist could not be opened") << damaged.name;
        EXPECT_EQ(itemsOf(playlist), before) << damaged.name;
        EXPECT_EQ(playlist->commonDuration(), seconds(17)) << damaged.name;
        EXPECT_TRUE(remembered().isEmpty()) << damaged.name;
    }
}

// A layer gone before the file is chosen: the open and the save are told to the user as failed, no file is written
// and no folder remembered.
TEST_F(PlaylistFile, ALayerGoneIsToldAndWritesNothing)
{
    core::video::box::IBox* const scene = sceneAt(0);
    scene->setPipMode(core::video::pip::FreePip);
    int const gone = core()->layers().addLayer(scene->id());
    ASSERT_TRUE(core()->layers().removeLayer(gone));
    QString const path = root + "/lists/none.mpl4";
    EXPECT_TRUE(runFor(false, gone, path));
    EXPECT_EQ(warning, "The playlist could not be saved");
    EXPECT_FALSE(QFileInfo::exists(path));

    auto const playlist = filledPlaylist();
    QString const good = root + "/lists/good.mpl4";
    ASSERT_TRUE(run(false, playlist, good));
    QSettings().remove(folderKey);
    EXPECT_TRUE(runFor(true, gone, good));
    EXPECT_EQ(warning, "The playlist could not be opened");
    EXPECT_TRUE(remembered().isEmpty());
}

// A playlist that cannot be written is told to the user, and its folder is not remembered.
TEST_F(PlaylistFile, AFailedSaveWarnsAndRemembersNothing)
{
    auto const playlist = filledPlaylist();
    EXPECT_TRUE(run(false, playlist, "/proc/playlist.mpl4"));
    EXPECT_EQ(warning, "The playlist could not be saved");
    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/proc/playlist.mpl4"));
    EXPECT_EQ(playlist->count(), 4);
}

// A cancelled dialog returns false and changes neither the playlist nor the folder; a file chosen in another folder
// makes that folder the start of the next open and save. The first dialog starts in the home folder.
TEST_F(PlaylistFile, TheLastFolderIsWhereTheNextDialogStarts)
{
    auto const playlist = filledPlaylist();
    auto const before = itemsOf(playlist);
    EXPECT_FALSE(run(true, playlist, QString()));
    EXPECT_EQ(answer.openedIn, QDir(QDir::homePath()).absolutePath());
    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_EQ(itemsOf(playlist), before);

    EXPECT_TRUE(run(false, playlist, root + "/other/saved.mpl4"));
    EXPECT_EQ(remembered(), root + "/other");

    EXPECT_FALSE(run(true, playlist, QString()));
    EXPECT_EQ(answer.openedIn, root + "/other");
    EXPECT_FALSE(run(false, playlist, QString()));
    EXPECT_EQ(answer.openedIn, root + "/other");
    EXPECT_EQ(remembered(), root + "/other");
    EXPECT_EQ(itemsOf(playlist), before);
}

} // namespace

} // namespace playlist_menu_test
