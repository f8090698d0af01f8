/*
 * Drives the playlist item menu with the keys and checks which entries it offers, what it marks as
 * current and what a choice does to the item, the playlist, the clipboard or the desktop. A test
 * puts an item into a playlist and opens its menu with withMenu, which blocks until the menu has
 * closed; checks and key presses therefore run in a callback inside the menu's loop, and results
 * are read after it. Where a choice opens a dialog, a WhenReady step is set up before the menu, so
 * that something is there to answer the dialog while the test itself is blocked.
 */
#include "core/facade/layers.h"
#include "libcore/misc/colors.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "tests/support/fake_browser.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist_menu/playlist_menu_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/menu/action.h"
#include "ui/dialogs/delay_dialog.h"
#include "ui/dialogs/source_properties_dialog.h"
#include "ui/video/playlist/menu.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>

#include <chrono>

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_menu_test {

namespace {

namespace info = core::video::source::info;
using std::chrono::seconds;

QString const itemsDuration = QStringLiteral("Items Duration");
// The apostrophe is the typographic U+2019, as in the expected entries further down; a plain one
// would be a different text.
QString const thisItemsDuration = QStringLiteral("This Item\u2019s Duration");
// Both duration lists show these texts in this order. "Custom" is the checked one when the
// duration is none of the seven before it, such as 7 s or 45 s.
QStringList const durationTexts{"3s", "5s", "10s", "30s", "1m", "2m", "5m", "Custom"};

// Collects every checked entry instead of stopping at the first, so a comparison with one text
// also fails when a second entry is checked.
QStringList checkedTexts(QMenu* menu)
{
    QStringList checked;
    for (QAction* const action : menu->actions())
        if (action->isChecked())
            checked << action->text();
    return checked;
}

// The swatch a menu entry shows: its index in the colour strip.
int swatchOf(QAction* action)
{
    auto const* const entry = qobject_cast<ui::controls::menu::Action*>(action);
    // -1 stands for a missing entry or one of another class, since the cast gives null for both;
    // it cannot be mistaken for swatch 0, which is a valid answer.
    return entry ? entry->stateId() : -1;
}

class PlaylistItemMenu : public PlaylistMenuTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as it starts the interface and shows the window the menus belong
        // to.
        PlaylistMenuTest::SetUp();
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::red);
        imagePath = QString::fromStdString(folder.str()) + QStringLiteral("/pictures/red.png");
        // Saving an image does not create missing folders, so "pictures" has to exist before the
        // save.
        QDir().mkpath(QFileInfo(imagePath).path());
        ASSERT_TRUE(image.save(imagePath));
    }

    // The item as the layer's playlist holds it.
    info::info_ptr pushed(info::info_ptr const& item, std::size_t scene = 0)
    {
        auto const playlist = playlistOf(layerOf(scene));
        playlist->pushSources({item});
        // The item just pushed is the last in the order, also when earlier ones are still in the
        // playlist. The playlist's own pointer is returned because the menu is opened by looking
        // that pointer up.
        return playlist->item(playlist->orderedIdentifiers().back());
    }

    // Opens the item's menu and runs the check on it; false when no menu showed.
    bool withMenu(info::info_ptr const& item, std::function<void(QMenu*)> const& check)
    {
        // True means only that the menu opened and the check returned: an ASSERT that fails inside
        // the check leaves just the callback, and the test then carries on after withMenu with a
        // failure recorded.
        return whileOpen(check, [&] { execMenu(item, QPoint(200, 200)); });
    }

    test_support::TempFolder folder;
    QString imagePath;
};

// One row of the table of kinds: how to make the item, where to put it and what its menu must then
// show.
struct KindCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    char const* name;
    // A function and not a ready item, because the rows are built before any SetUp has run and the
    // image's path is not known until then.
    std::function<info::info_ptr(QString const& imagePath)> make;
    // When false the item is left out of the playlists, and nameOf answers with layer 0 and item
    // -1 for it.
    bool inPlaylist;
    // The full list in menu order; an empty one means that no menu may open at all.
    QStringList entries;
};

class PlaylistItemMenuByKind : public PlaylistItemMenu, public ::testing::WithParamInterface<KindCase>
{
};

// Which entries each kind of item gets, in the menu's order, inside a layer's playlist; an item no playlist lists
// has no menu.
TEST_P(PlaylistItemMenuByKind, OffersTheEntriesOfItsKind)
{
    KindCase const& kind = GetParam();
    info::info_ptr item = kind.make(imagePath);
    if (kind.inPlaylist)
        item = pushed(item);
    // The texts are copied out while the menu is open, since the menu object is gone once withMenu
    // returns.
    QStringList seen;
    bool const shown = withMenu(item, [&](QMenu* menu) { seen = test_support::menuTexts(menu); });
    if (kind.entries.isEmpty()) {
        EXPECT_FALSE(shown) << "a menu without entries is not shown";
        return;
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(seen, kind.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlaylistItemMenuByKind,
    ::testing::Values(
        KindCase{"Image",
                 [](QString const& path) { return info::info_ptr(QSharedPointer<info::ImageInfo>::create(path)); },
                 true,
                 {"Properties", "Items Duration", "This Item\u2019s Duration", "Show in folder"}},
        KindCase{"ImageWithoutFile",
                 [](QString const&) { return info::info_ptr(QSharedPointer<info::ImageInfo>::create(QString())); },
                 true,
                 {"Properties", "Items Duration", "This Item\u2019s Duration"}},
        KindCase{"Movie",
                 [](QString const& path) {
                     // No a.mp4 is ever written, yet "Show in folder" is expected: the entry
                     // depends on the item having a path, not on the file being there. The image
                     // made with an empty path is the counterpart without the entry.
                     return info::info_ptr(QSharedPointer<info::MovieInfo>::create(QFileInfo(path).path() + "/a.mp4"));
                 },
                 true,
                 {"Properties", "Items Duration", "Show in folder"}},
        KindCase{"Colour",
                 [](QString const&) { return info::info_ptr(QSharedPointer<info::BlankInfo>::create(Qt::black)); },
                 true,
                 {"Properties", "Items Duration", "This Item\u2019s Duration", "Color Source"}},
        KindCase{"WebVideo",
                 [](QString const&) {
                     return info::info_ptr(QSharedPointer<info::YoutubeInfo>::create(
                         "https://www.youtube.com/watch?v=abc", "A video", info::YoutubeInfo::Quality(2)));
                 },
                 true,
                 {"Properties", "Items Duration", "Copy URL", "Open URL"}},
        KindCase{"Pdf",
                 [](QString const& path) {
                     // A PDF made from a path gets its own duration list but, unlike an image or a
                     // movie, no "Show in folder".
                     return info::info_ptr(QSharedPointer<info::PdfInfo>::create(QFileInfo(path).path() + "/a.pdf"));
                 },
                 true,
                 {"Properties", "Items Duration", "This Item\u2019s Duration"}},
        KindCase{"ImageOutsideAnyPlaylist",
                 [](QString const& path) { return info::info_ptr(QSharedPointer<info::ImageInfo>::create(path)); },
                 false,
                 {}},
        KindCase{"MovieWithoutFileOutsideAnyPlaylist",
                 [](QString const&) { return info::info_ptr(QSharedPointer<info::MovieInfo>::create(QString())); },
                 false,
                 {}}),
    [](::testing::TestParamInfo<KindCase> const& info) { return std::string(info.param.name); });

// An image of 10 s: both duration lists, the playlist's common duration and the item's 10 s checked.
TEST_F(PlaylistItemMenu, DurationListsCheckTheCurrentDurations)
{
    auto const playlist = playlistOf(layerOf(0));
    // The playlist gets 30 s and the item 10 s, so a list that read the other one's duration would
    // check the wrong entry.
    playlist->setCommonDuration(seconds(30));
    auto const item = pushed(QSharedPointer<info::ImageInfo>::create(imagePath));
    qobject_cast<info::DurationInfo*>(item.data())->setDuration(seconds(10));
    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
        QMenu* const common = openSubmenu(menu, itemsDuration);
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(test_support::menuTexts(common), durationTexts);
        EXPECT_EQ(checkedTexts(common), QStringList{"30s"});
        // Left closes the first list; the second entry belongs to the main menu and can be reached
        // only once that has the keys again.
        QTest::keyClick(common, Qt::Key_Left);
        QMenu* const own = openSubmenu(menu, thisItemsDuration);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(test_support::menuTexts(own), durationTexts);
        EXPECT_EQ(checkedTexts(own), QStringList{"10s"});
    }));
}

// "2m" sets 120 s, on the item from its own list and on the playlist from the other; a duration of no choice
// checks Custom.
TEST_F(PlaylistItemMenu, ChoosingADurationSetsIt)
{
    auto const playlist = playlistOf(layerOf(0));
    // 7 s here and 45 s on the item are both missing from the choices, so both lists must check
    // Custom, and the two stay distinguishable from each other.
    playlist->setCommonDuration(seconds(7));
    auto const item = pushed(QSharedPointer<info::ImageInfo>::create(imagePath));
    auto* const timed = qobject_cast<info::DurationInfo*>(item.data());
    timed->setDuration(seconds(45));

    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
        QMenu* const own = openSubmenu(menu, thisItemsDuration);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(checkedTexts(own), QStringList{"Custom"});
        chooseByKeys(own, "2m");
    }));
    settle();
    EXPECT_EQ(timed->duration(), seconds(120));
    // The item's list must leave the playlist's duration alone, so this is still the 7 s from the
    // start.
    EXPECT_EQ(playlist->commonDuration(), seconds(7));

    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
        QMenu* const common = openSubmenu(menu, itemsDuration);
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(checkedTexts(common), QStringList{"Custom"});
        // A different choice from the first one: 5 minutes must arrive as 300 s, and the 120 s
        // already set on the item could not pass for it.
        chooseByKeys(common, "5m");
    }));
    settle();
    EXPECT_EQ(playlist->commonDuration(), seconds(300));
}

// Custom opens the delay dialog at the item's own 45 s; a number typed and Return sets it, a cancelled dialog
// changes nothing.
TEST_F(PlaylistItemMenu, CustomAsksForTheDurationStartingAtTheItemsOwn)
{
    auto const item = pushed(QSharedPointer<info::ImageInfo>::create(imagePath));
    auto* const timed = qobject_cast<info::DurationInfo*>(item.data());
    timed->setDuration(seconds(45));

    // The cancelled round comes first because it leaves the item at 45 s, which the second round
    // needs as its start; the other way round the dialog would open at 77.
    for (bool const accept : {false, true}) {
        // -1 remains if the dialog never came up, so the comparison with 45 fails instead of
        // passing on a leftover value.
        int startedAt = -1;
        // Set up before the menu opens, as the code below does not get control back until the
        // choice has been made.
        WhenReady const dialogStep([] { return shownDialog<ui::dialogs::DelayDialog>() != nullptr; },
                                   [&] {
                                       auto* const dialog = shownDialog<ui::dialogs::DelayDialog>();
                                       QTest::qWait(100);
                                       startedAt = dialog->currentDelay();
                                       auto* const spin = dialog->findChild<ui::dialogs::DelayDialog::SpinBox*>();
                                       // Without a spin box the dialog is still closed, so the
                                       // test cannot hang on it; in the accepting round the
                                       // duration then stays at 45 and the check for 77 fails.
                                       if (!accept || !spin) {
                                           dialog->reject();
                                           return;
                                       }
                                       ui::controls::LineEdit* const field = spin->input();
                                       field->setFocus();
                                       // Selects the text already in the field, so that 77
                                       // replaces it instead of being added to it.
                                       QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                                       QTest::keyClicks(field, "77");
                                       QTest::keyClick(field, Qt::Key_Return);
                                   });
        ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
            QMenu* const own = openSubmenu(menu, thisItemsDuration);
            ASSERT_NE(own, nullptr);
            chooseByKeys(own, "Custom");
        }));
        settle();
        EXPECT_TRUE(dialogStep.ran());
        EXPECT_EQ(startedAt, 45);
        EXPECT_EQ(timed->duration(), seconds(accept ? 77 : 45)) << (accept ? "accepted" : "cancelled");
    }
}

// A movie has no duration of its own: its menu has no item list, and Custom of the playlist's list starts at the
// playlist's common duration.
TEST_F(PlaylistItemMenu, CustomOfTheItemsListOfAMovieStartsAtThePlaylistsDuration)
{
    auto const playlist = playlistOf(layerOf(0));
    // 33 s is none of the listed choices and serves as a mark: the dialog can show it only by
    // reading the playlist's duration.
    playlist->setCommonDuration(seconds(33));
    auto const item = pushed(QSharedPointer<info::MovieInfo>::create(QFileInfo(imagePath).path() + "/a.mp4"));
    int startedAt = -1;
    WhenReady const dialogStep([] { return shownDialog<ui::dialogs::DelayDialog>() != nullptr; },
                               [&] {
                                   auto* const dialog = shownDialog<ui::dialogs::DelayDialog>();
                                   startedAt = dialog->currentDelay();
                                   // Accepted without typing, so the playlist has to come out with
                                   // the same 33 s the dialog started from.
                                   dialog->accept();
                               });
    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
        QMenu* const common = openSubmenu(menu, itemsDuration);
        ASSERT_NE(common, nullptr);
        chooseByKeys(common, "Custom");
    }));
    settle();
    EXPECT_TRUE(dialogStep.ran());
    EXPECT_EQ(startedAt, 33);
    EXPECT_EQ(playlist->commonDuration(), seconds(33));
}

// The entry shows the swatch of the source's colour when it is a built-in one and swatch 0 for any other; nothing
// in the list is checked; a choice recolours the source.
TEST_F(PlaylistItemMenu, ColourEntryShowsTheSwatchAndAChoiceRecolours)
{
    auto const& colors = core::misc::embedColors();
    struct Case
    {
        QColor color;
        int swatch;
    };
    // A built-in colour's swatch is its index plus one, because 0 is kept for colours outside the
    // list: index 6 gives 7, and the two ends of the list, 0 and 15, give 1 and 16.
    for (Case const& c :
         {Case{colors[6].first, 7}, Case{colors[0].first, 1}, Case{colors[15].first, 16}, Case{QColor(1, 2, 3), 0}}) {
        // The items of earlier rounds stay in the playlist; pushed returns the newest, so each
        // round opens the menu of its own colour.
        auto const item = pushed(QSharedPointer<info::BlankInfo>::create(c.color));
        ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
            EXPECT_EQ(swatchOf(test_support::menuEntry(menu, "Color Source")), c.swatch)
                << c.color.name().toStdString();
            QMenu* const list = openSubmenu(menu, "Color Source");
            ASSERT_NE(list, nullptr);
            // Stops the callback when the count is off, since the loop below indexes the actions
            // up to 15.
            ASSERT_EQ(list->actions().size(), 16);
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(list->actions()[i]->text(), colors[i].second);
                EXPECT_EQ(swatchOf(list->actions()[i]), i + 1);
            }
            EXPECT_TRUE(checkedTexts(list).isEmpty());
        }));
    }

    // Starts from a colour outside the list, so the final comparison can hold only if the choice
    // changed it.
    auto const item = pushed(QSharedPointer<info::BlankInfo>::create(QColor(1, 2, 3)));
    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) {
        QMenu* const list = openSubmenu(menu, "Color Source");
        ASSERT_NE(list, nullptr);
        chooseByKeys(list, "Teal");
    }));
    settle();
    // The entry is chosen by name and compared by position, so this also ties "Teal" to index 6 of
    // the built-in colours.
    EXPECT_EQ(qobject_cast<info::BlankInfo*>(item.data())->color(), colors[6].first);
}

// "Copy URL" leaves exactly the video's address on the clipboard; "Open URL" hands it to the desktop's opener.
TEST_F(PlaylistItemMenu, WebVideoAddressIsCopiedAndOpened)
{
    // Created before the menu is used, so that it is already in place when the address is opened.
    test_support::FakeBrowser browser;
    // The second parameter behind the & shows whether the address arrives whole; one cut at that
    // sign would differ from it.
    QString const url = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s");
    auto const item = pushed(QSharedPointer<info::YoutubeInfo>::create(url, "A video", info::YoutubeInfo::Quality(2)));
    // Puts a known other text on the clipboard, so an address left there earlier cannot make the
    // check pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) { chooseByKeys(menu, "Copy URL"); }));
    settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), url);

    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) { chooseByKeys(menu, "Open URL"); }));
    // The opening need not be finished when the menu closes, so the test waits up to 10 s for it
    // with events running.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !browser.opened().isEmpty(); }, 10000));
    // Comparing the whole list also shows that the address was opened once and that "Copy URL"
    // before it opened nothing.
    EXPECT_EQ(browser.opened(), QStringList{url});
}

// "Show in folder" opens the folder of the file, not the file.
TEST_F(PlaylistItemMenu, ShowInFolderOpensTheFilesFolder)
{
    test_support::FakeBrowser browser;
    auto const item = pushed(QSharedPointer<info::ImageInfo>::create(imagePath));
    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) { chooseByKeys(menu, "Show in folder"); }));
    // Has to hold before the next line, which takes the first entry of the list.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !browser.opened().isEmpty(); }, 10000));
    // For a file at pictures/red.png absolutePath gives the path up to pictures, so an address of
    // the image itself would not match.
    EXPECT_EQ(QUrl(browser.opened().front()).toLocalFile(), QFileInfo(imagePath).absolutePath());
}

// "Properties" opens the source properties of the layer whose playlist holds the item, also when that layer is
// the second one of another scene.
TEST_F(PlaylistItemMenu, PropertiesOpenTheDialogOfTheItemsLayer)
{
    core::video::box::IBox* const scene = sceneAt(1);
    // Called for its side effect: it makes a first layer if the scene has none, so that the layer
    // created next is not the scene's first.
    layerOf(1);
    LayerPtr const second = scene->createLayer();
    ASSERT_TRUE(second);
    playlistOf(second)->pushSources({QSharedPointer<info::ImageInfo>::create(imagePath)});
    auto const item = playlistOf(second)->item(playlistOf(second)->orderedIdentifiers().front());

    // The facade lists the layers in the scene's order, so the last ID belongs to the layer just
    // created.
    int const secondId = core()->layers().order(scene->id()).back();
    int shownFor = 0;
    WhenReady const dialogStep([] { return shownDialog<ui::dialogs::SourcePropertiesDialog>() != nullptr; },
                               [&] {
                                   auto* const dialog = shownDialog<ui::dialogs::SourcePropertiesDialog>();
                                   shownFor = dialog->layerId();
                                   // Closes the dialog once its layer has been read, so that it
                                   // does not stay open over the rest of the test.
                                   dialog->reject();
                               });
    ASSERT_TRUE(withMenu(item, [&](QMenu* menu) { chooseByKeys(menu, "Properties"); }));
    settle();
    EXPECT_TRUE(dialogStep.ran());
    // 0 is also what shownFor holds before any dialog appears, so the ID must be a real one for
    // the comparison below to mean something.
    EXPECT_GT(secondId, 0);
    EXPECT_EQ(shownFor, secondId);
}

} // namespace

} // namespace playlist_menu_test
