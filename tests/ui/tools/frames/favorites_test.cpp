#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/frames/frames_fixture.h"
#include "ui/containers/drag_and_drop/drag_starter.h"
#include "ui/containers/drag_and_drop/favorite_icon.h"
#include "ui/tools/favorites_main_widget.h"
#include "ui/tools/favorites_manager.h"

#include "ui/controls/plain_text.h"

#include <QSignalSpy>
#include <QTranslator>

VZ_USE_TEST_MAIN(interface_application);

namespace tool_frames_test {

using ui::containers::drag_and_drop::FavoriteIcon;
using ui::tools::FavoritesMainWidget;
using ui::tools::FavoritesManager;

// The stored value "favorites" as the settings store holds it, spelled out: a QVariant of the user type
// "QVector<int>" (type 1024, not null, the type's name with its closing zero), then the count and each tool id,
// big-endian 32-bit integers.
QString storedFavorites(std::vector<int> const& ids)
{
    QString hex = QStringLiteral("00000400") + QStringLiteral("00") + QStringLiteral("0000000D") +
                  QString::fromLatin1(QByteArray("QVector<int>", 13).toHex().toUpper());
    auto const word = [](quint32 value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); };
    hex += word(quint32(ids.size()));
    for (int const id : ids)
        hex += word(quint32(id));
    return hex;
}

// The favourites panel with its manager, bound below "ui_root" under a name of the test's own (the tests of the
// program share one settings store), on an X display of the test's own.
class FavoritesTest : public ToolFramesTest
{
protected:
    void SetUp() override
    {
        ToolFramesTest::SetUp();
        makers.add(WidgetId::textTool, QColor(0x2e, 0x7d, 0x32));
        makers.add(WidgetId::drawTool, QColor(0x15, 0x65, 0xc0));
        makers.add(WidgetId::timeTool, QColor(0xc6, 0x28, 0x28));
    }

    void TearDown() override
    {
        dropPanel();
        ToolFramesTest::TearDown();
    }

    // A new pair, bound and loaded from the store.
    void makePanel()
    {
        dropPanel();
        view = std::make_unique<FavoritesMainWidget>(nullptr);
        view->resize(300, 420);
        view->move(80, 80);
        manager = std::make_unique<FavoritesManager>(nullptr, view.get());
        loads = std::make_unique<QSignalSpy>(manager.get(), &FavoritesManager::loaded);
        removals = std::make_unique<QSignalSpy>(manager.get(), &FavoritesManager::widgetRemovedFromFavourites);
        manager->initFromUIRoot(nodeName());
        showTopLevel(view.get());
        settle();
    }

    static QString nodeName()
    {
        return QStringLiteral("favorites_") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void dropPanel()
    {
        loads.reset();
        removals.reset();
        manager.reset();
        view.reset();
        settle();
    }

    void star(WidgetId id)
    {
        manager->onWidgetFavouriteStatusChanged(id, true);
        settle();
    }

    // What the store holds for the manager, as hex; empty when it holds nothing.
    QString stored() const
    {
        return test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(data) FROM value WHERE object_id = %1 AND name = 'favorites';")
                .arg(manager->ID()));
    }

    // Puts the bytes (hex) in place of the stored value, as a damaged or older file would hold it; the panel is
    // made anew afterwards.
    void storeBytes(QString const& hex)
    {
        makePanel();
        ASSERT_TRUE(manager->saveWidgets());
        int const object = manager->ID();
        dropPanel();
        test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                                 QStringLiteral("UPDATE value SET data = X'%1' WHERE object_id = %2 AND name = "
                                                "'favorites';")
                                     .arg(hex)
                                     .arg(object)
                                     .toStdString());
    }

    ToolFrame* frameOf(WidgetId id) const
    {
        for (QPointer<ToolFrame> const& frame : makers.made)
            if (frame && frame->widgetId() == id)
                return frame;
        return nullptr;
    }

    ToolMakers makers;
    std::unique_ptr<FavoritesMainWidget> view;
    std::unique_ptr<FavoritesManager> manager;
    std::unique_ptr<QSignalSpy> loads;
    std::unique_ptr<QSignalSpy> removals;
};

TEST_F(FavoritesTest, WithNothingStoredTheEmptyPageShowsAndLoadedComesOnce)
{
    makePanel();
    EXPECT_TRUE(view->isShowingEmptyPage());
    EXPECT_EQ(loads->count(), 1);
    EXPECT_TRUE(manager->favorites().isEmpty());
    EXPECT_EQ(stored(), QString()) << "loading writes nothing";
}

// The empty page's texts follow the language.
TEST_F(FavoritesTest, TheEmptyPageIsTranslatedAgainOnALanguageChange)
{
    class German : public QTranslator
    {
    public:
        QString translate(char const* context, char const* source, char const*, int) const override
        {
            if (QByteArray(context) == "Favorites" && QByteArray(source) == "You don't have favorite widgets yet")
                return QStringLiteral("Noch keine Lieblingswerkzeuge");
            return QString();
        }
        bool isEmpty() const override { return false; }
    };

    makePanel();
    auto* const title = view->findChild<ui::controls::PlainText*>(QStringLiteral("dummyTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("You don't have favorite widgets yet"));
    German german;
    QCoreApplication::installTranslator(&german);
    settle();
    EXPECT_EQ(title->text(), QStringLiteral("Noch keine Lieblingswerkzeuge"));
    QCoreApplication::removeTranslator(&german);
    settle();
    EXPECT_EQ(title->text(), QStringLiteral("You don't have favorite widgets yet"));
}

// Starring puts the tool's widget in the list and writes the ids at once; a tool starred twice stays one widget,
// and a tool no widget can be made for is not kept.
TEST_F(FavoritesTest, StarringShowsTheWidgetAndStoresTheIds)
{
    makePanel();
    star(WidgetId::drawTool);
    EXPECT_FALSE(view->isShowingEmptyPage());
    EXPECT_TRUE(manager->isWidgetFavorited(WidgetId::drawTool));
    EXPECT_EQ(stored(), storedFavorites({11}));
    star(WidgetId::textTool);
    star(WidgetId::drawTool);
    EXPECT_EQ(makers.asked[WidgetId::drawTool], 1) << "a favourite is not made twice";
    star(WidgetId::titleTool);
    EXPECT_FALSE(manager->isWidgetFavorited(WidgetId::titleTool));
    EXPECT_EQ(view->widgetCount(), 2);
    EXPECT_EQ(stored(), storedFavorites({11, 10}));
    ASSERT_NE(frameOf(WidgetId::textTool), nullptr);
    EXPECT_TRUE(frameOf(WidgetId::textTool)->isVisible());
}

// The user drags the first favourite's grip below the last: the new order is stored, and a new panel shows it.
TEST_F(FavoritesTest, DraggingAFavouriteStoresTheNewOrderWhichTheNextPanelRestores)
{
    makePanel();
    for (WidgetId const id : {WidgetId::textTool, WidgetId::drawTool, WidgetId::timeTool})
        star(id);
    ASSERT_EQ(view->getWidgetOrder(), (QVector<int>{10, 11, 14}));
    ToolFrame* const first = frameOf(WidgetId::textTool);
    ToolFrame* const last = frameOf(WidgetId::timeTool);
    auto* const grip = test_support::descendantOfType<ui::containers::drag_and_drop::DragStarter>(first);
    ASSERT_NE(grip, nullptr);
    // The list's last pixels, under the last favourite: the drop lands after it.
    QPoint const below = last->mapToGlobal(QPoint(last->width() / 2, last->height() - 3));
    ASSERT_TRUE(pointerDrag(centreOf(grip), below));
    settle();
    ASSERT_EQ(view->getWidgetOrder(), (QVector<int>{11, 14, 10}));
    EXPECT_EQ(stored(), storedFavorites({11, 14, 10}));

    makePanel();
    EXPECT_EQ(view->getWidgetOrder(), (QVector<int>{11, 14, 10}));
    EXPECT_LT(frameOf(WidgetId::drawTool)->y(), frameOf(WidgetId::textTool)->y());
}

// A click on a favourite's star unstars it: the widget goes, the removal is told with its tool, the ids are stored;
// the last one leaves the empty page.
TEST_F(FavoritesTest, UnstarringByTheStarRemovesTheWidgetAndTheLastLeavesTheEmptyPage)
{
    makePanel();
    star(WidgetId::textTool);
    star(WidgetId::timeTool);
    for (WidgetId const id : {WidgetId::textTool, WidgetId::timeTool}) {
        SCOPED_TRACE(int(id));
        QPointer<ToolFrame> const frame = frameOf(id);
        ASSERT_TRUE(frame);
        auto* const starButton = test_support::descendantOfType<FavoriteIcon>(frame.data());
        ASSERT_NE(starButton, nullptr);
        removals->clear();
        ASSERT_TRUE(clickAt(centreOf(starButton)));
        settle();
        EXPECT_FALSE(frame);
        ASSERT_EQ(removals->count(), 1);
        EXPECT_EQ(removals->at(0).at(0).value<WidgetId>(), id);
        EXPECT_FALSE(manager->isWidgetFavorited(id));
    }
    EXPECT_TRUE(view->isShowingEmptyPage());
    EXPECT_EQ(stored(), storedFavorites({}));

    // Unstarring what is no favourite only stores.
    manager->onWidgetFavouriteStatusChanged(WidgetId::drawTool, false);
    settle();
    EXPECT_EQ(removals->count(), 1);
}

// Stored ids no widget can be made for load nothing and stay stored until the next save, which drops them.
TEST_F(FavoritesTest, StoredToolsWithoutAWidgetLoadNothingAndTheNextSaveDropsThem)
{
    storeBytes(storedFavorites({16, 16}));
    makePanel();
    EXPECT_TRUE(view->isShowingEmptyPage());
    EXPECT_EQ(loads->count(), 1);
    EXPECT_EQ(stored(), storedFavorites({16, 16}));
    EXPECT_TRUE(manager->save(true));
    EXPECT_EQ(stored(), storedFavorites({}));
}

// What the store holds may be damaged or foreign. Whatever is no list of tool ids is refused whole and left as it
// is; of a list, numbers that are no tool (outside a byte, the no-tool value) and repeats are skipped, so that 266
// does not come back as tool 10. Nothing is written until the user changes the favourites.
TEST_F(FavoritesTest, DamagedStoredBytesAreRefusedAndLeftInPlace)
{
    QString const whole = storedFavorites({10, 11});
    struct Case
    {
        char const* what;
        QString bytes;
        QVector<int> loaded;
    };
    std::vector<Case> const cases = {
        {"no QVariant at all", QStringLiteral("DEADBEEF"), {}},
        {"a cut list", whole.left(whole.size() - 10), {}},
        {"an empty blob", QString(), {}},
        {"a text", QStringLiteral("0000000A00") + QStringLiteral("00000004") + QStringLiteral("00310030"), {}},
        {"an unknown type's name", QString(whole).replace(QStringLiteral("696E74"), QStringLiteral("696E78")), {}},
        {"numbers that are no tool", storedFavorites({266, -200, 255, -1, 11, 10, 10}), {11, 10}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        storeBytes(c.bytes);
        makePanel();
        EXPECT_EQ(loads->count(), 1);
        EXPECT_EQ(view->getWidgetOrder(), c.loaded);
        EXPECT_EQ(view->isShowingEmptyPage(), c.loaded.isEmpty());
        EXPECT_EQ(stored(), c.bytes.toUpper()) << "left as it was";

        star(WidgetId::timeTool);
        std::vector<int> expected(c.loaded.begin(), c.loaded.end());
        expected.push_back(14);
        EXPECT_EQ(stored(), storedFavorites(expected)) << "the user's change replaces it";
    }
}

// The list and the manager go together in either order without leaving a widget behind.
TEST_F(FavoritesTest, TheManagerGoingFirstTakesItsWidgetsOutOfThePanel)
{
    makePanel();
    star(WidgetId::textTool);
    star(WidgetId::drawTool);
    manager.reset();
    settle();
    EXPECT_EQ(view->widgetCount(), 0);
    EXPECT_TRUE(view->isShowingEmptyPage());
    for (QPointer<ToolFrame> const& frame : makers.made)
        EXPECT_FALSE(frame);

    makePanel();
    star(WidgetId::timeTool);
    view.reset();
    EXPECT_FALSE(manager->isWidgetFavorited(WidgetId::timeTool)) << "the panel took its widgets along";
    manager.reset();
}

} // namespace tool_frames_test
