// The drawing presenter between a recording view and a real drawing object of the live scene: what it hands the
// view on opening, the tool changes between drawing and blur editing as the view sees them, pen styles, recent
// pictures, and the drawing leaving its scene while the presenter lives.
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "tests/ui/interface_engine.h"
#include "ui/tools/draw/draw_presenter.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace draw_presenter_test {

using core::facade::Objects;
using core::video::IObjectItem;
using ui::tools::draw::DrawPresenter;
using ui::tools::draw::DrawViewState;
using ui::tools::draw::ToolType;

// Writes down each call as a short line.
class RecordingView : public ui::tools::draw::IDrawView
{
public:
    void setInitialState(DrawViewState const& s) override
    {
        initial = s;
        calls << QStringLiteral("initial");
    }
    // The tool is written as its number, so the cursor reads "tool 7" and the pen "tool 0".
    void setActiveTool(ToolType tool) override { calls << QStringLiteral("tool %1").arg(int(tool)); }
    void showStampChoice() override { calls << QStringLiteral("stamps"); }
    void addStampItem(QByteArray const&, int index) override { calls << QStringLiteral("stamp %1").arg(index); }
    void showPenChoice() override { calls << QStringLiteral("pens"); }
    void addPenItem(QImage const& icon, int key) override
    {
        penIcons[key] = icon;
        calls << QStringLiteral("pen %1").arg(key);
    }
    void removePenItem(int key) override { calls << QStringLiteral("remove pen %1").arg(key); }
    void showDrawOverlayChoice() override { calls << QStringLiteral("overlays"); }
    // The path is kept under its key, so that a test can find a key by its path and compare the
    // lists of two menus.
    void addDrawOverlayItem(QString const& path, int key) override
    {
        overlays[key] = path;
        calls << QStringLiteral("overlay %1").arg(key);
    }
    // The entry stays in overlays, which holds what was added; a test that wants the next menu's
    // list alone clears the map first.
    void removeDrawOverlayItem(int key) override { calls << QStringLiteral("remove overlay %1").arg(key); }
    void setStepButtonsEnabled(bool undo, bool redo) override
    {
        calls << QStringLiteral("steps %1 %2").arg(undo).arg(redo);
    }
    void setToolWeight(int weight) override { calls << QStringLiteral("weight %1").arg(weight); }
    // HexArgb puts the alpha first: QColor(0, 0, 255, 100) becomes "color #640000ff", as 100 is 64
    // in hexadecimal.
    void setToolColor(QColor const& c) override { calls << QStringLiteral("color ") + c.name(QColor::HexArgb); }
    void setBlurControlsVisible(bool v) override { calls << QStringLiteral("blur controls %1").arg(v); }
    void setBlurVisibleChecked(bool v) override { calls << QStringLiteral("blur checked %1").arg(v); }
    void setEnabled(bool enabled) override { calls << QStringLiteral("enabled %1").arg(enabled); }

    // The tool lines alone, in the order they came, so that the last one is the tool the view ends
    // on.
    QStringList tools() const { return calls.filter(QRegularExpression(QStringLiteral("^tool "))); }

    QStringList calls;
    DrawViewState initial;
    QMap<int, QImage> penIcons;
    QMap<int, QString> overlays;
};

// Runs the presenter against a started engine. The presenter gets a plain pointer to the view, so
// the view is declared before it and thus destroyed after it.
class DrawPresenterTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        startInterface();
        box = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(box, nullptr);
        object = QSharedPointer<IObjectItem>(box->createObjectItem(IObjectItem::Type::Draw, true));
        ASSERT_TRUE(object);
        box->objectList()->appendObject(object);
        // The id is found by asking for the box's last drawing, so this has to follow the append
        // directly.
        id = objects().lastObject(box->id(), core::facade::SelectedKind::Drawing);
        ASSERT_GT(id, 0);
        scene = objects().blurScene();
        // blurEditing() dereferences this state without a check, so its presence is proved once
        // here.
        ASSERT_TRUE(objects().blurState(scene));
        settle();
    }

    // The presenter goes first, while the drawing and the engine it works with still exist; the
    // engine stops last. This also runs after a SetUp that failed halfway, hence the checks of box
    // and object.
    void TearDown() override
    {
        presenter.reset();
        if (box && object)
            box->objectList()->deleteObject(object);
        object.reset();
        stopInterface();
    }

    Objects& objects() const { return core()->objects(); }

    void open()
    {
        presenter = std::make_unique<DrawPresenter>(&view, core(), id);
        // What the presenter causes a little later is in the view's list before a test reads it.
        settle();
    }

    bool blurEditing() const { return objects().blurState(scene)->editing; }

    // Gives the full path, or an empty string when the picture could not be saved.
    QString writePicture(QString const& name, QColor const& color) const
    {
        QImage picture(32, 18, QImage::Format_ARGB32);
        picture.fill(color);
        QString const path = files.filePath(name);
        return picture.save(path, "PNG") ? path : QString();
    }

    QTemporaryDir files;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    int id = 0;
    // No scene until SetUp has asked for the blur scene.
    int scene = -1;
    RecordingView view;
    std::unique_ptr<DrawPresenter> presenter;
};

TEST_F(DrawPresenterTest, OpeningHandsTheViewTheToolsAndTheSteps)
{
    // The tools are set before the presenter exists, so the values checked below are the ones it
    // read on opening.
    objects().setPaintWeight(7.f);
    objects().setPaintColor(QColor(10, 20, 30, 128));
    objects().setPaintShape(1);
    settle();
    open();
    // The whole list is compared: opening makes just these two calls, the steps before the initial
    // state. Other tests count on that when they skip two lines.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("steps 0 0"), QStringLiteral("initial")}));
    EXPECT_EQ(view.initial.weight, 7);
    EXPECT_EQ(view.initial.color, QColor(10, 20, 30, 128));
    // Shape 1 of the tools reaches the view as the ellipse tool.
    EXPECT_EQ(view.initial.shapeTool, ToolType::Ellipse);
    EXPECT_FALSE(view.initial.blurExists);
    // Without stamps in the folder none is chosen.
    EXPECT_FALSE(objects().paintToolState().hasStamp);
}

TEST_F(DrawPresenterTest, WithStampsPresentTheFirstBecomesCurrent)
{
    QString const path = files.filePath(QStringLiteral("dot.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><circle cx='4' cy='4' r='4'/></svg>");
    file.close();
    // The stamp is added before opening, because the choice of a first stamp is part of what
    // opening does.
    ASSERT_TRUE(objects().addStampFile(path));
    open();
    EXPECT_TRUE(objects().paintToolState().hasStamp);
    EXPECT_FALSE(objects().paintToolState().enabled) << "choosing the stamp switches no tool on";
    presenter->activateStampChoice();
    // mid(2) skips the two calls of the opening. The item is added before the choice is shown.
    EXPECT_EQ(view.calls.mid(2), (QStringList{QStringLiteral("stamp 0"), QStringLiteral("stamps")}));
    view.calls.clear();
    // With one stamp, index 0 is the whole range and 1 lies just past its end.
    presenter->activateStampSettings(1);
    settle();
    EXPECT_TRUE(view.calls.isEmpty()) << "outside the list";
    presenter->activateStampSettings(0);
    settle();
    EXPECT_EQ(view.tools(), QStringList{QStringLiteral("tool 6")});
}

// What the view shows last after each change of tool, from drawing or from blur editing, and what is on then.
TEST_F(DrawPresenterTest, ToolChangesEndOnTheToolChosen)
{
    // An empty lastShown means that the choice must not reach the view. The last two fields are
    // the modes expected afterwards; no case expects both.
    struct Case
    {
        char const* name;
        // Where it starts: blur editing, else drawing with the pen when drawing is true.
        bool blurFirst;
        bool drawingFirst;
        ToolType chosen;
        QString lastShown;
        bool drawing;
        bool blur;
    };
    QString const pen = QStringLiteral("tool 0"), cursor = QStringLiteral("tool 7"), blur = QStringLiteral("tool 11");
    // The cases run in order on one presenter, and one pair depends on it: the arrow case sets the
    // shape, and the shape case after it expects "tool 10" again because that shape was kept. The
    // last two numbers stand for no tool, so the pen chosen before them has to stay on.
    Case const cases[] = {
        {"pen from nothing", false, false, ToolType::Pen, pen, true, false},
        {"pen while editing blur", true, false, ToolType::Pen, pen, true, false},
        {"eraser while drawing", false, true, ToolType::Eraser, QStringLiteral("tool 3"), true, false},
        {"arrow as the shape tool", false, false, ToolType::Arrow, QStringLiteral("tool 10"), true, false},
        {"shape keeps its shape", false, false, ToolType::Shape, QStringLiteral("tool 10"), true, false},
        {"blur while drawing", false, true, ToolType::Blur, blur, false, true},
        {"cursor while drawing", false, true, ToolType::Cursor, cursor, false, false},
        {"cursor while editing blur", true, false, ToolType::Cursor, cursor, false, false},
        {"the unused number", false, true, static_cast<ToolType>(1), QString(), true, false},
        {"a number beyond the list", false, true, static_cast<ToolType>(12), QString(), true, false},
    };
    open();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through the cursor turns drawing and blur editing off, so that no case inherits
        // the mode the one before left on.
        presenter->activateTool(ToolType::Cursor);
        settle();
        if (c.blurFirst)
            presenter->activateTool(ToolType::Blur);
        if (c.drawingFirst)
            presenter->activateTool(ToolType::Pen);
        settle();
        // Cleared once the starting tool has settled, so that the list holds only what the change
        // under test causes.
        view.calls.clear();
        presenter->activateTool(c.chosen);
        settle();
        QStringList const shown = view.tools();
        if (c.lastShown.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
        } else {
            // last() needs a list that is not empty, so a missing tool line has to end the test
            // here.
            ASSERT_FALSE(shown.isEmpty());
            // Other tools may be shown on the way; only the last one counts, and the message lists
            // them all.
            EXPECT_EQ(shown.last(), c.lastShown) << shown.join(", ").toStdString();
        }
        // Drawing has to end before blur editing is on, and the view must not be told of the
        // moment between as a change to the cursor.
        if (c.chosen == ToolType::Blur)
            EXPECT_FALSE(shown.contains(cursor)) << "no pass through the cursor";
        EXPECT_EQ(objects().paintToolState().enabled, c.drawing);
        EXPECT_EQ(blurEditing(), c.blur);
    }
    // Read after all the cases: the later ones left blur editing for the cursor and the pen, and
    // the areas are still visible.
    EXPECT_TRUE(objects().blurState(scene)->visible) << "the blur tool shows the areas";
}

TEST_F(DrawPresenterTest, HidingTheBlurOrTheDrawingEndsTheirEditing)
{
    open();
    presenter->activateTool(ToolType::Blur);
    settle();
    view.calls.clear();
    // Hiding the areas also ends their editing, and the view hears of both: the check mark goes
    // off and the cursor becomes the tool.
    presenter->setVisibleBlur(false);
    settle();
    EXPECT_FALSE(blurEditing());
    EXPECT_TRUE(view.calls.contains(QStringLiteral("blur checked 0")));
    // value() gives an empty string when there is no tool line, so the comparison fails cleanly
    // instead of reaching outside the list.
    EXPECT_EQ(view.tools().value(view.tools().size() - 1), QStringLiteral("tool 7"));

    presenter->activateTool(ToolType::Pen);
    settle();
    // The drawing is hidden through the facade, past the presenter, and painting has to end all
    // the same.
    ASSERT_TRUE(objects().setDrawingVisible(id, false));
    settle();
    EXPECT_FALSE(objects().paintToolState().enabled);
    presenter->activateTool(ToolType::Fill);
    settle();
    EXPECT_TRUE(objects().isDrawingVisible(id)) << "a drawing tool shows the drawing again";

    // Hiding the panel.
    presenter->finishPainting();
    settle();
    // The fill tool was chosen just before; finishing ends painting and leaves the view on the
    // cursor.
    EXPECT_FALSE(objects().paintToolState().enabled);
    EXPECT_EQ(view.tools().last(), QStringLiteral("tool 7"));
}

TEST_F(DrawPresenterTest, StepsWeightsAndPenStyles)
{
    open();
    // The load starts the history anew, so the clear that follows is its first step: "steps 1 0"
    // after it, and "steps 0 1" once that step is taken back.
    ASSERT_TRUE(objects().loadDrawing(id, writePicture(QStringLiteral("red.png"), Qt::red)));
    settle();
    view.calls.clear();
    presenter->clearDrawOverlay();
    settle();
    EXPECT_EQ(view.calls.last(), QStringLiteral("steps 1 0"));
    presenter->prevDrawingStep();
    settle();
    EXPECT_EQ(view.calls.last(), QStringLiteral("steps 0 1"));

    // 30 lies above the upper bound of 20, so the view is told the weight that was kept and not
    // the one asked for.
    presenter->toolWeightChange(30);
    settle();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("weight 20")));
    presenter->toolColorChange(QColor(0, 0, 255, 100));
    settle();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("color #640000ff")));

    view.calls.clear();
    presenter->savePenSettings();
    ASSERT_EQ(view.penIcons.size(), 1);
    // The key is read from what the view was given, since the test cannot know its value
    // beforehand.
    int const key = view.penIcons.firstKey();
    EXPECT_EQ(view.penIcons.first().size(), QSize(16, 16));
    // Moves colour and weight away from the saved pen, so that the values checked below can only
    // come from the style.
    presenter->toolColorChange(Qt::green);
    presenter->toolWeightChange(3);
    presenter->activatePenSettings(key);
    Objects::PaintToolState const tools = objects().paintToolState();
    EXPECT_EQ(tools.color, QColor(0, 0, 255, 100));
    // The style holds the weight as it was kept, 20, not the 30 asked for.
    EXPECT_EQ(tools.weight, 20.f);
    EXPECT_TRUE(tools.enabled);
    // Applying a style also picks the pen.
    EXPECT_EQ(tools.tool, 0);
    presenter->removePenSettings(key);
    settle();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("remove pen %1").arg(key)));
}

// A circle 20 pixels wide in a 16 pixel icon fills it to the middles of its edges and leaves the corners.
TEST_F(DrawPresenterTest, APenIconIsCutAtItsEdges)
{
    // The circle has radius 10 around the middle (8, 8), so it passes the middle of each edge by 2
    // pixels. The icon's outermost corner is about 11.3 away and stays outside, while the inner
    // corner of pixel (0, 0) is about 9.9 away and is just touched, hence a faint alpha and not
    // zero.
    QImage const icon = DrawPresenter::penIcon(Qt::red, 20., QSize(16, 16));
    ASSERT_EQ(icon.format(), QImage::Format_ARGB32_Premultiplied);
    for (QPoint const p : {QPoint(8, 8), QPoint(0, 8), QPoint(15, 8), QPoint(8, 0), QPoint(8, 15)})
        EXPECT_EQ(icon.pixelColor(p).red(), 255) << p.x() << "," << p.y();
    // The circle's edge only grazes the corner pixels.
    for (QPoint const p : {QPoint(0, 0), QPoint(15, 15)})
        EXPECT_LT(icon.pixelColor(p).alpha(), 16) << p.x() << "," << p.y();
}

// After a removal the next menu lists the rest under their own keys, and each key loads its own picture.
TEST_F(DrawPresenterTest, RecentPicturesKeepTheirKeys)
{
    open();
    QStringList const paths{writePicture(QStringLiteral("a.png"), Qt::red),
                            writePicture(QStringLiteral("b.png"), Qt::green),
                            writePicture(QStringLiteral("c.png"), Qt::blue)};
    for (QString const& path : paths)
        presenter->openDrawOverlay(path);
    presenter->activateDrawOverlayChoice();
    ASSERT_EQ(view.overlays.size(), 3);
    // Looked up by path, as the order of the keys is not taken for granted; -1 marks a path that
    // was not listed.
    int const middle = view.overlays.key(paths[1], -1);
    ASSERT_GE(middle, 0);
    presenter->removeDrawOverlay(middle);
    settle();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("remove overlay %1").arg(middle)));
    // Still holds all three entries, the removed one too; only the keys listed by the next menu
    // are looked up in it.
    QMap<int, QString> const before = view.overlays;
    view.overlays.clear();
    presenter->activateDrawOverlayChoice();
    ASSERT_EQ(view.overlays.size(), 2);
    for (int const key : view.overlays.keys()) {
        EXPECT_EQ(view.overlays[key], before[key]);
        // The clear makes a step to undo first. Without it the check below would hold even if the
        // load did nothing.
        presenter->clearDrawOverlay();
        presenter->loadDrawOverlay(key);
        // A load starts the history anew: the clear is no longer undoable.
        EXPECT_FALSE(objects().drawingHasPrevStep(id)) << key;
    }
}

// The drawing taken out of its scene: the view is disabled, drawing ends, and actions do nothing.
TEST_F(DrawPresenterTest, TheDrawingLeavingItsSceneDisablesThePanel)
{
    open();
    presenter->activateTool(ToolType::Pen);
    settle();
    ASSERT_TRUE(objects().removeObject(id));
    // The test's own reference goes as well, so that it does not keep the removed object alive.
    // TearDown then finds no object and skips its deletion.
    object.reset();
    settle();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("enabled 0")));
    EXPECT_FALSE(presenter->hasDrawing());
    EXPECT_FALSE(objects().paintToolState().enabled);
    // Cleared after the removal has been reported, so each line found below would come from an
    // action that should have done nothing.
    view.calls.clear();
    presenter->activateTool(ToolType::Pen);
    presenter->clearDrawOverlay();
    presenter->saveDrawOverlay();
    presenter->activatePenChoice();
    settle();
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(", ").toStdString();
    EXPECT_FALSE(objects().paintToolState().enabled);
    // The presenter is destroyed with its drawing already gone and the engine still running.
    presenter.reset();
}

TEST_F(DrawPresenterTest, WithoutFacadesNothingIsShownOrDriven)
{
    // Without a core the presenter disables the view at once, and the two actions after that add
    // no further line.
    presenter = std::make_unique<DrawPresenter>(&view, nullptr, id);
    presenter->activateTool(ToolType::Pen);
    presenter->activatePenChoice();
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("enabled 0")});
}

} // namespace draw_presenter_test
