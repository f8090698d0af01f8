/*
 * Drives the playlist page, hosted in a plain window, against the players of a real engine root.
 * setLayer() binds the page to a layer; from then on picks are written to the player at once,
 * while the player's own changes come back queued, which is why settle() stands between an engine
 * change and the check of what the page shows. The lists are told apart by row count, and the
 * items list has rows only after the first binding. Other tests rebind the page, restart the
 * engine or remove the layer, to check what is kept and which player still takes the picks.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist/playlist_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/trans/type_preview.h"
#include "ui/dialogs/trans/type_preview_selector.h"
#include "ui/video/playlist_widget.h"

#include <QSignalSpy>
#include <QTranslator>
#include <QVBoxLayout>

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_widget_test {

using core::video::transition::Type;
using std::chrono::milliseconds;
using namespace playlist_test;
using ui::video::PlaylistWidget;

class PlaylistPage : public PlaylistTest
{
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        host = std::make_unique<QWidget>();
        // Made without a parent; addWidget() below hands it to host, which then deletes it.
        page = new PlaylistWidget(nullptr);
        auto* const layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle();
    }

    void TearDown() override
    {
        // The page has to go first, because the base TearDown() destroys the engine root it is
        // bound to. A test that has already reset host is no problem, as resetting an empty
        // unique_ptr does nothing.
        host.reset();
        PlaylistTest::TearDown();
    }

    // The page's lists by their length: the item durations (10), the transition types (18), the speeds (4).
    ui::controls::ComboBox* list(int rowCount) const
    {
        // The first match wins, so the three counts have to stay distinct. Before a layer is bound
        // the items list has no rows: items() gives nullptr then, and list(0) finds it.
        for (auto* const box : page->findChildren<ui::controls::ComboBox*>())
            if (box->count() == rowCount)
                return box;
        return nullptr;
    }
    ui::controls::ComboBox* items() const { return list(10); }
    ui::controls::ComboBox* types() const { return list(18); }
    ui::controls::ComboBox* speeds() const { return list(4); }
    ui::dialogs::trans::TypePreview* preview() const { return page->findChild<ui::dialogs::trans::TypePreview*>(); }

    QStringList captions() const
    {
        QStringList texts;
        // Skips empty labels and those sitting directly in the type selector or in a combo box,
        // which are not captions of the page. The selector is matched by its class name as a
        // string, so renaming that class would quietly end the filter. Each label was found below
        // page, so parentWidget() is not null.
        for (auto* const label : page->findChildren<ui::controls::PlainText*>())
            if (!label->text().isEmpty() &&
                !label->parentWidget()->inherits("ui::dialogs::trans::TypePreviewSelector") &&
                !qobject_cast<ui::controls::ComboBox*>(label->parentWidget()))
                texts << label->text();
        return texts;
    }

    std::unique_ptr<QWidget> host;
    // Owned by host and dangling after host.reset().
    PlaylistWidget* page = nullptr;
};

TEST_F(PlaylistPage, UnboundTheItemsListIsEmptyAndBoundItListsTenDurations)
{
    EXPECT_EQ(page->findChildren<ui::controls::ComboBox*>().size(), 3);
    ASSERT_NE(list(0), nullptr) << "the items list waits for its rows";
    page->setLayer(layers(), layerId());
    ASSERT_NE(items(), nullptr);
    EXPECT_EQ(rows(items()), (QStringList{"3s", "5s", "10s", "20s", "30s", "1m", "2m", "3m", "5m", "10m"}));
    // The row data is in seconds whatever unit the text shows: "1m" carries 60 and "10m" carries
    // 600.
    QVector<int> seconds;
    for (int row = 0; row < 10; ++row)
        seconds << items()->itemData(row).toInt();
    EXPECT_EQ(seconds, (QVector<int>{3, 5, 10, 20, 30, 60, 120, 180, 300, 600}));
    EXPECT_EQ(items()->size(), QSize(268, 30));
    for (char const* caption : {"Items Duration", "Transition", "Speed"}) {
        EXPECT_TRUE(captions().contains(QString::fromLatin1(caption))) << caption;
    }
}

// A preset duration selects its row; any other shows in the field's placeholder, whole minutes from a minute on,
// and leaves the list without a current row.
TEST_F(PlaylistPage, TheShownItemsDurationIsAPresetRowOrThePlaceholder)
{
    struct Case
    {
        int seconds;
        int row;
        char const* text;
    };
    // Minutes are cut, not rounded: 59 stays "59s", 90 / 60 gives "1m" and 3599 / 60 gives "59m".
    // There is no unit above the minute, so 7200 gives "120m".
    Case const cases[] = {{3, 0, "3s"},   {30, 4, "30s"},  {60, 5, "1m"},     {600, 9, "10m"},    {15, -1, "15s"},
                          {90, -1, "1m"}, {59, -1, "59s"}, {3599, -1, "59m"}, {7200, -1, "120m"}, {1, -1, "1s"}};
    for (Case const& item : cases) {
        player()->playlist()->setCommonDuration(Seconds(item.seconds));
        // A new page for each case, bound after the duration is set, tests the first read at
        // binding and not the handling of a change.
        PlaylistWidget fresh;
        fresh.setLayer(layers(), layerId());
        ui::controls::ComboBox* box = nullptr;
        // items() searches the fixture's page, so the fresh one needs its own search.
        for (auto* const candidate : fresh.findChildren<ui::controls::ComboBox*>())
            if (candidate->count() == 10)
                box = candidate;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentIndex(), item.row) << item.seconds;
        if (item.row >= 0) {
            EXPECT_EQ(box->currentText(), QString::fromLatin1(item.text)) << item.seconds;
        } else {
            EXPECT_EQ(placeholder(box), QString::fromLatin1(item.text)) << item.seconds;
        }
    }
}

// A duration that is no preset, arriving while a preset row is current, leaves no row claiming it; the rows keep
// their wording.
TEST_F(PlaylistPage, AnotherDurationFromTheEngineLeavesNoRowCurrent)
{
    player()->playlist()->setCommonDuration(Seconds(30));
    page->setLayer(layers(), layerId());
    EXPECT_EQ(items()->currentText(), "30s");
    player()->playlist()->setCommonDuration(Seconds(45));
    settle();
    EXPECT_EQ(items()->currentIndex(), -1);
    EXPECT_EQ(placeholder(items()), "45s");
    EXPECT_EQ(rows(items()), (QStringList{"3s", "5s", "10s", "20s", "30s", "1m", "2m", "3m", "5m", "10m"}));
    // A pick has to work from the state without a current row too; row 1 is 5 seconds.
    chooseRow(items(), 1);
    EXPECT_EQ(player()->playlist()->commonDuration(), Seconds(5));
    settle();
    EXPECT_EQ(items()->currentText(), "5s");
}

// The engine's changes arrive through the event loop; the page's own picks reach the engine at once.
TEST_F(PlaylistPage, PicksReachThePlayerAtOnceAndTheEnginesChangesFollowQueued)
{
    core::video::player::Player* const bound = player();
    bound->playlist()->setCommonDuration(Seconds(10));
    bound->transition().setType(Type::Crossfade);
    bound->transition().setDuration(milliseconds(500));
    page->setLayer(layers(), layerId());
    EXPECT_EQ(items()->currentText(), "10s");

    bound->playlist()->setCommonDuration(Seconds(120));
    bound->transition().setType(Type::FlowVertical);
    bound->transition().setDuration(milliseconds(1500));
    EXPECT_EQ(items()->currentText(), "10s") << "not before the event loop turns";
    settle();
    EXPECT_EQ(items()->currentText(), "2m");
    EXPECT_EQ(types()->currentText(), "Flow Vertical");
    EXPECT_EQ(speeds()->currentText(), "1.5s");
    EXPECT_EQ(preview()->type(), Type::FlowVertical);
    EXPECT_EQ(preview()->duration(), milliseconds(1500)) << "the page's preview runs at the chosen speed";

    // The spy starts after the engine's changes above, so the one signal expected below belongs to
    // the pick of 600 seconds. A second one would mean that the page wrote the duration again when
    // the change came back to it.
    QSignalSpy echoes(bound->playlist().data(), &core::video::player::PlayList::commonDurationChanged);
    chooseRow(items(), 9);
    EXPECT_EQ(bound->playlist()->commonDuration(), Seconds(600));
    chooseRow(types(), 0);
    EXPECT_EQ(bound->transition().type(), Type::Cut);
    chooseRow(speeds(), 3);
    EXPECT_EQ(bound->transition().duration(), milliseconds(2000));
    // This pick is made in the preview selector and not in the list, yet after settle() the types
    // list has to show it as well.
    click(arrows(page->findChild<ui::dialogs::trans::TypePreviewSelector*>()).second);
    EXPECT_EQ(bound->transition().type(), Type::Random);
    settle();
    EXPECT_EQ(types()->currentText(), "Random");
    EXPECT_EQ(preview()->type(), Type::Random);
    EXPECT_EQ(preview()->duration(), milliseconds(2000));
    EXPECT_EQ(echoes.count(), 1);

    // The row already in effect changes nothing.
    chooseRow(items(), 9);
    // Space below has to open the list, so the popup must not still be open from the repeated
    // pick.
    items()->hidePopup();
    settle();
    EXPECT_EQ(echoes.count(), 1);

    // The keyboard: Space opens the items list and Up picks the row above.
    items()->setFocus();
    QTest::keyClick(items(), Qt::Key_Space);
    settle();
    ASSERT_TRUE(items()->isPopupVisible());
    // The key goes to the popup's view, not to the combo box. From row 9, 600 seconds, Up leads to
    // row 8, 300 seconds, and the player has it without a further key.
    QTest::keyClick(items()->findChild<ui::controls::ComboBoxView*>(), Qt::Key_Up);
    settle();
    EXPECT_EQ(bound->playlist()->commonDuration(), Seconds(300));
}

// What the page chose is kept by the engine objects: a new engine on the same store reads it back.
TEST_F(PlaylistPage, ThePicksOutliveTheEngine)
{
    page->setLayer(layers(), layerId());
    // Row 6 of the durations is "2m", the 120 seconds read back below.
    chooseRow(items(), 6);
    chooseRow(types(), 5);
    chooseRow(speeds(), 2);
    // The page goes before the engine it is bound to, in the same order as in TearDown().
    host.reset();
    stopEngine();
    startEngine();
    // player() looks the layer up in the new root; a pointer kept from before stopEngine() would
    // dangle.
    EXPECT_EQ(player()->playlist()->commonDuration(), Seconds(120));
    EXPECT_EQ(player()->transition().type(), Type::FlowHorizontal);
    EXPECT_EQ(player()->transition().duration(), milliseconds(1500));
}

TEST_F(PlaylistPage, RebindingMovesTheConnectionsAndKeepsTheRows)
{
    core::video::player::Player* const first = player(0);
    core::video::player::Player* const second = player(1);
    ASSERT_NE(first, second);
    first->transition().setType(Type::WipeVertical);
    second->transition().setType(Type::PopupCenter);
    second->playlist()->setCommonDuration(Seconds(5));
    page->setLayer(layers(), layerId(0));
    // Binding the same layer twice must not append the presets again, which would make twenty
    // rows.
    page->setLayer(layers(), layerId(0));
    EXPECT_EQ(items()->count(), 10);
    EXPECT_EQ(types()->currentText(), "Wipe Vertical");

    page->setLayer(layers(), layerId(1));
    EXPECT_EQ(items()->count(), 10) << "the rows are added once";
    EXPECT_EQ(types()->currentText(), "Popup Center");
    EXPECT_EQ(items()->currentText(), "5s");

    // Both values differ from what the page shows, so a connection left over from the first
    // binding would turn the texts into another type and "10m".
    first->transition().setType(Type::ThroughWhite);
    first->playlist()->setCommonDuration(Seconds(600));
    settle();
    EXPECT_EQ(types()->currentText(), "Popup Center") << "the first player no longer reaches the page";
    EXPECT_EQ(items()->currentText(), "5s");
    // The pick has to go to the second player alone; the first keeps the type it was given above.
    chooseRow(types(), 2);
    EXPECT_EQ(second->transition().type(), Type::Crossfade);
    EXPECT_EQ(first->transition().type(), Type::ThroughWhite);
}

// A layer gone takes the page's picks no more, and binding an ID that names no layer keeps the page on the layer it
// has.
TEST_F(PlaylistPage, ALayerGoneTakesNoPicksAndAnUnknownLayerBindsNothing)
{
    core::video::box::IBox* const box = root->video()->boxCollection()->boxAtIndex(1);
    box->setPipMode(core::video::pip::FreePip);
    int const added = layers()->addLayer(box->id());
    ASSERT_GT(added, 0);
    // Weak, so that the test itself does not keep the layer alive: isNull() below holds only once
    // the last strong reference is gone, which also shows that the page does not own one.
    QWeakPointer<core::video::layer::ILayer> const engineLayer = box->layers().back();
    // The strong reference ends with this statement; kept stays usable because the layer lives on
    // until removeLayer().
    core::video::player::Player* const kept = engineLayer.toStrongRef()->player();
    kept->transition().setType(Type::PopupCenter);
    page->setLayer(layers(), added);
    page->setLayer(layers(), 777777);
    page->setLayer(nullptr, layerId(0));
    EXPECT_EQ(types()->currentText(), "Popup Center");
    chooseRow(types(), 2);
    EXPECT_EQ(kept->transition().type(), Type::Crossfade) << "still bound to the added layer";

    ASSERT_TRUE(layers()->removeLayer(added));
    ASSERT_FALSE(layers()->layer(added).has_value());
    ASSERT_TRUE(engineLayer.isNull());
    // kept must not be read after the removal, so the check compares the types of the scene's
    // remaining layers before and after the pick.
    QList<Type> before;
    for (auto const& other : box->layers())
        before << other->player()->transition().type();
    chooseRow(types(), 5);
    QList<Type> after;
    for (auto const& other : box->layers())
        after << other->player()->transition().type();
    EXPECT_EQ(after, before) << "no layer left takes the page's pick";
}

// Translates the captions and the unit of seconds, so that a switch of language shows in what is rebuilt.
class GermanTranslator : public QTranslator
{
public:
    // No file is loaded, so the base class would report itself empty, and installTranslator()
    // would then send no LanguageChange event.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const* = nullptr, int = -1) const override
    {
        // The context is part of the key because the page's texts come from several contexts:
        // "Speed" is looked up under TextTab, the other two captions under PlayListTab.
        QString const key = QLatin1String(context) + QLatin1Char('|') + QLatin1String(source);
        if (key == QLatin1String("PlayListTab|Items Duration"))
            return QStringLiteral("Dauer");
        if (key == QLatin1String("PlayListTab|Transition"))
            return QStringLiteral("Übergang");
        if (key == QLatin1String("TextTab|Speed"))
            return QStringLiteral("Tempo");
        if (key == QLatin1String("Mix|s"))
            return QStringLiteral(" Sek.");
        // A null string means no translation, so Qt goes on to the next translator and finally to
        // the source text.
        return QString();
    }
};

TEST_F(PlaylistPage, ALanguageSwitchRetranslatesTheCaptionsAndKeepsTheRows)
{
    page->setLayer(layers(), layerId());
    GermanTranslator translator;
    QCoreApplication::installTranslator(&translator);
    settle();
    QStringList const shown = captions();
    for (char const* caption : {"Dauer", "Übergang", "Tempo"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(caption))) << caption;
    }
    // The unit has a translation by now, so rebuilt rows would read "3 Sek."; the old wording
    // shows that the switch left them alone.
    EXPECT_EQ(items()->itemText(0), "3s");
    EXPECT_EQ(speeds()->itemText(0), "0.5s");
    QCoreApplication::removeTranslator(&translator);
}

} // namespace playlist_widget_test
