/*
 * Builds scenes through the fixture, puts a preset widget over them and compares its rows, header
 * and buttons with what the scene collection holds. Changes are followed both ways: signals,
 * clicks and drags on the rows must reach the scene, and changes of the scene, theme or language
 * must come back to widgets that already exist. Rows read from top to bottom while the engine
 * keeps its lists in drawing order, so many comparisons go through a reversed copy. The last test
 * takes its presets from the scenes page instead, which replaces them while a click is being
 * handled.
 */
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/tools/presets/preset/preset_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/main/scenes_widget.h"
#include "ui/tools/presets/video_preset_header.h"
#include "tests/support/ui_services.h"

#include <QPointer>
#include <QTranslator>

VZ_USE_TEST_MAIN(interface_application);

namespace preset_widget_test {

namespace {

using core::video::ObjectController;
using ui::controls::FlatButton;
using ui::tools::presets::VideoLayerState;
using ui::tools::presets::VideoPresetHeader;

// Searches the whole subtree for the text now shown, so the result depends on the current
// language. Null means no such button; some tests take that as a failure, others as the sign of a
// live scene's preset.
FlatButton* buttonWithText(QWidget* parent, QString const& text)
{
    for (FlatButton* const button : parent->findChildren<FlatButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Where each entry stands in `reference`, so that a failure says which rows differ (-1: not there).
template <typename T> std::vector<int> positions(std::vector<T> const& values, std::vector<T> const& reference)
{
    std::vector<int> result;
    for (T const& value : values)
        result.push_back(int(std::find(reference.begin(), reference.end(), value) - reference.begin()));
    return result;
}

// The list comes in by value, so only the copy is turned round and the caller can still compare
// against its own order.
template <typename T> std::vector<T> reversed(std::vector<T> values)
{
    std::reverse(values.begin(), values.end());
    return values;
}

std::vector<LayerPtr> layersOf(IBox* box)
{
    // Held in one local list so that begin and end belong to the same container, and turned into a
    // vector so that it compares directly with shownLayers().
    QList<LayerPtr> const layers = box->layers();
    return std::vector<LayerPtr>(layers.begin(), layers.end());
}

// "Trans" and "Close" in another language, for the change of language.
class GermanMix : public QTranslator
{
public:
    QString translate(char const* context, char const* source, char const* = nullptr, int = -1) const override
    {
        // A null string tells Qt that this translator has no answer, so texts of other contexts
        // fall through to the next translator or to the source text.
        if (QLatin1String(context) != QLatin1String("Mix"))
            return {};
        if (QLatin1String(source) == QLatin1String("Trans"))
            return QStringLiteral("Überblenden");
        if (QLatin1String(source) == QLatin1String("Close"))
            return QStringLiteral("Schließen");
        return {};
    }
    // No translation file is loaded, so the base class would report itself empty;
    // installTranslator() would then return false and announce no change of language.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(PresetTest, OnlyAPreviewHasTransAndCloseAndTheListStartsUnderThem)
{
    struct Case
    {
        VideoPresetType type;
        bool buttons;
    };
    for (Case const c : {Case{VideoPresetType::Live, false}, Case{VideoPresetType::Preview, true}}) {
        // The flag also picks the scene: the preview case works on the edited one, the other on
        // the live one.
        IBox* const box = c.buttons ? editedScene() : live();
        fillLayers(box, 1);
        makePreset(box, c.type);
        auto* const header = test_support::descendantOfType<VideoPresetHeader>(preset.get());
        ASSERT_NE(header, nullptr);
        auto const widgets = preset->findChildren<QWidget*>();
        EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(),
                                [](QWidget* w) { return dynamic_cast<VideoPresetHeader*>(w) != nullptr; }),
                  1)
            << "one header";
        FlatButton* const trans = buttonWithText(preset.get(), QStringLiteral("Trans"));
        FlatButton* const close = buttonWithText(preset.get(), QStringLiteral("Close"));
        auto* const list = preset->findChild<ui::containers::scrolling::ScrollArea*>();
        ASSERT_NE(list, nullptr);
        // The header's lower edge in the preset's coordinates. The y() values compared with it are
        // relative to each widget's own parent, so these checks rely on that parent starting at
        // the preset's top.
        int const headerBottom = header->mapTo(preset.get(), QPoint(0, header->height())).y();
        if (!c.buttons) {
            EXPECT_EQ(trans, nullptr);
            EXPECT_EQ(close, nullptr);
            EXPECT_LE(list->y(), headerBottom + 1) << "the list starts right under the header";
        } else {
            ASSERT_NE(trans, nullptr);
            ASSERT_NE(close, nullptr);
            EXPECT_LT(trans->x(), close->x());
            EXPECT_EQ(trans->height(), 30);
            EXPECT_EQ(close->height(), 30);
            EXPECT_GE(trans->y(), headerBottom);
            // The button height and a gap of 8 lie between the buttons' top and the list: buttons
            // at y 50 put the list at 88.
            EXPECT_EQ(list->y(), trans->y() + 30 + 8);
        }
        // The first preset has to be gone before the next case builds its own in the same member.
        preset.reset();
        settle();
    }
}

TEST_F(PresetTest, RowsShowTheObjectsOverTheLayersInTheOrderTheUserSees)
{
    IBox* const box = live();
    fillLayers(box, 3);
    addText(box, QStringLiteral("Below"));
    addText(box, QStringLiteral("Above"));
    makePreset(box, VideoPresetType::Live);

    auto const objects = box->objects();
    // The engine holds Below, Above in drawing order; from the top the rows read Above, Below.
    EXPECT_EQ(shownObjects(), reversed(objects)) << "the object drawn last is the top row";
    EXPECT_EQ(shownLayers(), reversed(layersOf(box))) << "in the free layout the top layer is the top row";
    auto const objectRows = rows<VideoObjectItem>();
    auto const layerRows = rows<VideoLayerItem>();
    ASSERT_EQ(objectRows.size(), 2u);
    ASSERT_EQ(layerRows.size(), 3u);
    // The lowest object row is held against the highest layer row, so one comparison covers both
    // groups. Both go through mapTo() because the rows sit in different containers.
    EXPECT_LT(objectRows.back()->mapTo(preset.get(), QPoint()).y(),
              layerRows.front()->mapTo(preset.get(), QPoint()).y());

    // A split layout lists its layers from the first; the rows stay the same widgets.
    ASSERT_TRUE(box->setPipMode(core::video::pip::CrossSplitted));
    fillLayers(box, 4);
    settle(100);
    EXPECT_EQ(shownLayers(), layersOf(box));
    auto const after = rows<VideoLayerItem>();
    ASSERT_EQ(after.size(), 4u);
    // Walks over the three old rows only; the size check before it guarantees that there are
    // enough new ones to compare with.
    EXPECT_TRUE(std::equal(layerRows.begin(), layerRows.end(), after.begin())) << "rows reused, one appended";
}

// A preset made without facades reads nothing of the engine, though the application holds one: a scene with
// layers and objects shows an empty header and no rows, and the preview's buttons hand nothing on.
TEST_F(PresetTest, WithoutFacadesThePresetShowsNothing)
{
    IBox* const box = editedScene();
    fillLayers(box, 2);
    addText(box, QStringLiteral("Above"));
    makePreset(nullptr, box, VideoPresetType::Preview);
    auto* const header = test_support::descendantOfType<VideoPresetHeader>(preset.get());
    ASSERT_NE(header, nullptr);
    auto* const name = header->findChild<ui::controls::LineEdit*>(QStringLiteral("presetName"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().isEmpty()) << "an empty header";
    EXPECT_TRUE(rows<VideoObjectItem>().empty());
    EXPECT_TRUE(rows<VideoLayerItem>().empty());

    // Remembered because a "Trans" that got through would make the edited scene the live one, just
    // as a "Close" that got through would end the editing checked below.
    int const live = collection()->liveBoxID();
    for (FlatButton* const button : preset->findChildren<FlatButton*>())
        test_support::pointerClick(button);
    settle();
    EXPECT_EQ(collection()->liveBoxID(), live);
    EXPECT_EQ(collection()->previewBoxID(), box->id()) << "still edited while another scene is live";
}

// What the containers report is handed on only for a row that exists and shows something: objects move by the
// difference of rows, layers to the drop row.
TEST_F(PresetTest, OnlyReportsOfRowsThatShowSomethingReachTheScene)
{
    IBox* const box = live();
    fillLayers(box, 2);
    ObjectPtr const first = addText(box, QStringLiteral("First"));
    ObjectPtr const second = addText(box, QStringLiteral("Second"));
    makePreset(box, VideoPresetType::Live);
    auto const containers = preset->findChildren<ui::containers::drag_and_drop::Container*>();
    ASSERT_EQ(containers.size(), 2);
    // The order of findChildren() does not say which container is which, so the one that holds an
    // object row is taken for the objects and the other, there being exactly two, for the layers.
    auto* const objects =
        containers.at(0)->isAncestorOf(rows<VideoObjectItem>().front()) ? containers.at(0) : containers.at(1);
    auto* const layers = objects == containers.at(0) ? containers.at(1) : containers.at(0);
    std::vector<LayerPtr> const layersBefore = layersOf(box);

    // An id that belongs to no row, sent with otherwise plausible positions; both lists must come
    // through unchanged.
    emit objects->wantToChangePosition(12345, 0, 2);
    emit layers->wantToChangePosition(12345, 1, 0);
    settle();
    EXPECT_EQ(box->objects(), (std::vector<ObjectPtr>{first, second}));
    EXPECT_EQ(layersOf(box), layersBefore);

    QVector<int> const objectIds = objects->getDragableOrder();
    // The rows read Second, First. Second goes from row 0 to 2, past the last row, and so becomes
    // the first object in the engine's list. The result is read without settling, so the move has
    // to happen inside the emit.
    emit objects->wantToChangePosition(objectIds.first(), 0, 2);
    EXPECT_EQ(box->objects(), (std::vector<ObjectPtr>{second, first})) << "the top row below the bottom one";
    QVector<int> const layerIds = layers->getDragableOrder();
    // The lowest row shows the layer drawn first; sent from row 1 to row 0 it becomes the layer
    // drawn last, which turns the list of two round.
    emit layers->wantToChangePosition(layerIds.last(), 1, 0);
    settle();
    EXPECT_EQ(layersOf(box), reversed(layersBefore)) << "the bottom row to the top";
}

TEST_F(PresetTest, TheHeaderFollowsRenamesAndTheBackgroundFollowsTheTheme)
{
    IBox* const box = live();
    fillLayers(box, 1);
    makePreset(box, VideoPresetType::Live, QSize(320, 400));
    // Renamed only after the preset exists, so the header must follow the change and not just read
    // the name when it is built.
    box->setName(QStringLiteral("Interview"));
    settle();
    auto* const name = test_support::descendantOfType<ui::controls::LineEdit>(preset.get());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Interview"));

    for (auto const& theme : test_support::standardThemes()) {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settle(50);
        QColor const expected = application->themeManager()->currentTheme()->backgroundLight();
        QImage const picture = preset->grab().toImage();
        // At 320 x 400 and a pixel ratio of 1 this samples (160, 395). The single layer row must
        // leave that spot uncovered, or the row's colour would be compared instead of the
        // background's.
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 5).rgb(), expected.rgb()) << theme.name;
    }
}

// The rows are dragged by a real pointer; the container only asks, and the engine's new order comes back to the
// same rows.
TEST_F(PresetTest, PointerDragsReorderTheScenesLayersAndObjects)
{
    IBox* const box = live();
    fillLayers(box, 3);
    ObjectPtr const first = addText(box, QStringLiteral("First"));
    ObjectPtr const second = addText(box, QStringLiteral("Second"));
    makePreset(box, VideoPresetType::Live);
    auto const layerRows = rows<VideoLayerItem>();
    ASSERT_EQ(layerRows.size(), 3u);
    // Kept in the order of the rows, not the engine's; the positions expected after the drag are
    // indexes into this list.
    std::vector<LayerPtr> const before = shownLayers();

    // The bottom row onto the top half of the top row: it becomes the top row, the layer drawn last.
    QWidget* const top = layerRows.front();
    QWidget* const moved = layerRows.back();
    pointerDrag(moved->mapToGlobal(QPoint(moved->width() / 3, moved->height() / 2)),
                top->mapToGlobal(QPoint(top->width() / 3, top->height() / 5)));
    // Call the rows a, b, c from the top. With c dropped on a's upper part they read c, a, b,
    // which is 2, 0, 1; the engine lists the same order from the bottom as b, a, c, which is 1, 0,
    // 2.
    EXPECT_EQ(positions(shownLayers(), before), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(positions(layersOf(box), before), (std::vector<int>{1, 0, 2})) << "the engine's order";
    EXPECT_EQ(rows<VideoLayerItem>(), layerRows) << "the same rows, re-assigned";

    // The top object row below the bottom one: its object becomes the first of the list, drawn first.
    auto const objectRows = rows<VideoObjectItem>();
    ASSERT_EQ(objectRows.size(), 2u);
    QWidget* const bottom = objectRows.back();
    // Four fifths down lies in the lower half of the bottom row, so a row 50 high is hit at 40 and
    // the dragged one lands beneath it.
    pointerDrag(globalCentre(objectRows.front()),
                bottom->mapToGlobal(QPoint(bottom->width() / 2, bottom->height() * 4 / 5)));
    EXPECT_EQ(box->objects(), (std::vector<ObjectPtr>{second, first}));
    EXPECT_EQ(shownObjects(), (std::vector<ObjectPtr>{first, second}));
}

TEST_F(PresetTest, AClickSelectsADoubleClickEditsAndTheRowsShowTheSelection)
{
    IBox* const box = editedScene();
    fillLayers(box, 2);
    ObjectPtr const text = addText(box, QStringLiteral("Caption"));
    makePreset(box, VideoPresetType::Preview);
    ObjectController* const controller = collection()->objectController();

    auto const layerRows = rows<VideoLayerItem>();
    ASSERT_EQ(layerRows.size(), 2u);
    pointerClick(layerRows.back()->mapToGlobal(QPoint(layerRows.back()->width() / 3, layerRows.back()->height() / 2)));
    EXPECT_EQ(controller->selectedLayer(), layerOf(layerRows.back()));
    EXPECT_EQ(layerRows.back()->state(), VideoLayerState::SelectedNotLive) << "a scene that is not live";
    EXPECT_EQ(layerRows.front()->state(), VideoLayerState::NotSelected);
    // One click must only select; editing starts with the double click further down.
    EXPECT_EQ(controller->mode(), ObjectController::NoObjectEditing);

    VideoObjectItem* const objectRow = rows<VideoObjectItem>().front();
    // The 2 makes this a double click, which has to select the object as well as open it for
    // editing.
    pointerClick(objectRow->mapToGlobal(QPoint(objectRow->width() / 3, objectRow->height() / 2)), 2);
    EXPECT_EQ(controller->selectedObject(), text);
    EXPECT_TRUE(objectRow->isSelected());
    // The layer was selected by the earlier click, so this shows that choosing an object takes the
    // selection away from the layer's row.
    EXPECT_EQ(layerRows.back()->state(), VideoLayerState::NotSelected);
    EXPECT_EQ(controller->mode(), ObjectController::ObjectEditing);
}

// A row's request arrives queued and may remove that very row, which goes only once control is back in the event
// loop; the last layer is not removed but cleared.
TEST_F(PresetTest, ARowsOwnDeleteRequestRemovesItLaterAndTheLastLayerIsCleared)
{
    IBox* const box = live();
    fillLayers(box, 2);
    addText(box, QStringLiteral("Gone"));
    ObjectPtr const kept = addText(box, QStringLiteral("Kept"));
    makePreset(box, VideoPresetType::Live);

    // The lowest object row shows the object added first, "Gone". QPointer turns null when the row
    // is destroyed, so the check after settling never touches a dead widget.
    QPointer<VideoObjectItem> const objectRow = rows<VideoObjectItem>().back();
    emit objectRow->deletionRequired();
    // Read before the event loop runs: both objects must still be there, since the request may not
    // act inside the row's own signal.
    EXPECT_EQ(box->objects().size(), 2u) << "queued";
    settle(50);
    EXPECT_EQ(box->objects(), std::vector<ObjectPtr>{kept});
    EXPECT_TRUE(objectRow.isNull());
    EXPECT_EQ(shownObjects(), std::vector<ObjectPtr>{kept});

    QPointer<VideoLayerItem> const layerRow = rows<VideoLayerItem>().front();
    LayerPtr const removed = layerOf(layerRow);
    emit layerRow->deletionRequired();
    settle(50);
    EXPECT_FALSE(box->layers().contains(removed));
    ASSERT_EQ(rows<VideoLayerItem>().size(), 1u);

    VideoLayerItem* const last = rows<VideoLayerItem>().front();
    LayerPtr const lastLayer = layerOf(last);
    emit last->deletionRequired();
    settle(50);
    // The very same layer has to remain, so clearing may not swap it for a new one; only its
    // playlist is emptied.
    EXPECT_EQ(box->layers(), QList<LayerPtr>{lastLayer});
    EXPECT_TRUE(lastLayer->player()->playlist()->empty()) << "the scene was cleared";
}

TEST_F(PresetTest, ALanguageChangeRetranslatesTheButtonsInPlace)
{
    makePreset(editedScene(), VideoPresetType::Preview);
    FlatButton* const trans = buttonWithText(preset.get(), QStringLiteral("Trans"));
    FlatButton* const close = buttonWithText(preset.get(), QStringLiteral("Close"));
    ASSERT_NE(trans, nullptr);
    ASSERT_NE(close, nullptr);
    GermanMix german;
    // Installing announces a change of language to the widgets; settling then lets them take it in
    // before the texts are read.
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    settle();
    // Read through the pointers found before the change, which shows that the texts changed on the
    // existing buttons.
    EXPECT_EQ(trans->text(), QStringLiteral("Überblenden"));
    EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
    // The translator lives on this test's stack, so it is taken out before it goes; the buttons
    // must then fall back to their source texts.
    QCoreApplication::removeTranslator(&german);
    settle();
    EXPECT_EQ(trans->text(), QStringLiteral("Trans"));
    EXPECT_EQ(buttonWithText(preset.get(), QStringLiteral("Close")), close) << "the same buttons";
}

// "Close" and "Trans" change which scene is edited or live inside their own click; the scenes page then shows a
// new preset while the old one's handlers are still running, so the old one must stay alive until they are done.
TEST_F(PresetTest, TheScenesPageReplacesAPresetOnlyAfterItsOwnClick)
{
    IBox* const edited = editedScene();
    fillLayers(edited, 1);
    // The live scene gets a layer too, as its preset is the one the page shows after "Close".
    fillLayers(live(), 1);
    ui::main::ScenesWidget page(core(), services());
    page.resize(360, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    settle(400);
    for (char const* text : {"Close", "Trans"}) {
        if (QLatin1String(text) == QLatin1String("Trans")) {
            // The "Close" round has ended the editing, so the scene must be opened again before
            // there is a "Trans" to click.
            collection()->editBoxWithID(edited->id());
            settle(400);
        }
        QPointer<QWidget> const old = page.sceneWidget();
        ASSERT_TRUE(qobject_cast<VideoPreset*>(old)) << text;
        FlatButton* const button = buttonWithText(old, QString::fromLatin1(text));
        ASSERT_NE(button, nullptr) << text;
        // Both flags start false, so a click that never reaches the button fails the test as well.
        bool aliveInsideTheClick = false;
        bool replacedInsideTheClick = false;
        // Connected after the preset's own handler, so it runs after it, still inside the click.
        QObject::connect(button, &FlatButton::clicked, &page, [&] {
            // Qt calls directly connected slots in the order of connection, so by now the preset's
            // handler has switched scenes and the page must already hold another widget while the
            // old one still exists.
            aliveInsideTheClick = !old.isNull();
            replacedInsideTheClick = page.sceneWidget() != old;
        });
        pointerClick(globalCentre(button));
        EXPECT_TRUE(aliveInsideTheClick) << text;
        EXPECT_TRUE(replacedInsideTheClick) << text;
        // Back in the event loop the old preset's deletion can take place; before this the pointer
        // is expected to be still set.
        settle(50);
        EXPECT_TRUE(old.isNull()) << text << ": deleted once the click was over";
        auto* const now = qobject_cast<VideoPreset*>(page.sceneWidget());
        ASSERT_NE(now, nullptr) << text;
        EXPECT_EQ(buttonWithText(now, QStringLiteral("Close")), nullptr) << text << ": the live scene's preset";
    }
    // "Trans" came last, so the scene that was being edited is now the live one.
    EXPECT_EQ(collection()->liveBoxID(), edited->id());
}

} // namespace preset_widget_test
