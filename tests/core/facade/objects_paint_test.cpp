// The objects facade's drawing calls on a real engine root: a drawing's steps, visibility and pictures by ID, the
// shared drawing tools, stamps, pen styles, recent pictures and a scene's blur areas, their queued reports, and a
// drawing gone from its scene answering nothing.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "tests/core/facade/live_scene_objects.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Exercises the drawing side of the objects facade with one Draw object, which the fixture adds to
// the live scene and looks up by its ID. The tests call the facade, run events until a signal spy
// fills, and compare the report with what the facade answers directly. Drawing steps, pictures and
// visibility go by the object's ID, blur areas by a scene's ID, while tools, stamps, pen styles
// and recent pictures need neither. Pictures and stamp files are written to a temporary folder
// that belongs to the single test. Wrong numbers, unknown IDs and unusable files are passed in as
// well, to see that they change nothing.
VZ_USE_TEST_MAIN(gui_application);

namespace objects_paint_facade_test {

using core::facade::Objects;
using core::facade::SelectedKind;
using core::video::IObjectItem;

class ObjectsPaintFacade : public test_support::LiveSceneObjects
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        // The base set-up has to come before addObject, which works on the box found there.
        LiveSceneObjects::SetUp();
        object = addObject(IObjectItem::Type::Draw);
        ASSERT_TRUE(object);
        id = objects.lastObject(box->id(), SelectedKind::Drawing);
        ASSERT_GT(id, 0);
    }

    void TearDown() override
    {
        // Painting is switched off first; then both references the fixture holds to the drawing
        // go, this one here and the one in made in the base, before the engine root is destroyed.
        objects.disablePainting();
        object.clear();
        LiveSceneObjects::TearDown();
    }

    // Gives the path, or an empty string when the file cannot be opened or is written short. The
    // file closes on return, so the content is flushed before the caller uses the path.
    QString writeFile(QString const& name, QByteArray const& content) const
    {
        QString const path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // The picture is 64 by 36 and always PNG, whatever the name ends in; an empty string means it
    // could not be saved.
    QString writePicture(QString const& name, QColor const& color) const
    {
        QImage picture(64, 36, QImage::Format_ARGB32);
        picture.fill(color);
        QString const path = files.filePath(name);
        return picture.save(path, "PNG") ? path : QString();
    }

    QTemporaryDir files;
    // A second reference beside the one in made; a test that wants to let go of the drawing has to
    // clear both.
    QSharedPointer<IObjectItem> object;
    int id = 0;
};

// A clear is a step that undo and redo walk, each reported queued; a loaded picture starts a new history.
TEST_F(ObjectsPaintFacade, StepsAreWalkedAndReported)
{
    QString const picture = writePicture(QStringLiteral("red.png"), Qt::red);
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(objects.loadDrawing(id, picture));
    EXPECT_FALSE(objects.drawingHasPrevStep(id));

    QSignalSpy steps(&objects, &Objects::drawingStepChanged);
    // The history is now the loaded picture and the cleared one, standing at the second. One step
    // back leaves only a next step, and one forward leaves only a previous step again.
    ASSERT_TRUE(objects.clearDrawing(id));
    EXPECT_TRUE(steps.isEmpty()) << "reported queued";
    ASSERT_TRUE(waitFor([&] { return !steps.isEmpty(); }));
    EXPECT_EQ(steps.first().at(0).toInt(), id);
    EXPECT_TRUE(objects.drawingHasPrevStep(id));
    EXPECT_FALSE(objects.drawingHasNextStep(id));

    ASSERT_TRUE(objects.drawingPrevStep(id));
    EXPECT_FALSE(objects.drawingHasPrevStep(id));
    EXPECT_TRUE(objects.drawingHasNextStep(id));
    ASSERT_TRUE(objects.drawingNextStep(id));
    EXPECT_TRUE(objects.drawingHasPrevStep(id));
    EXPECT_FALSE(objects.drawingHasNextStep(id));
}

// A saved drawing is a PNG file that loads back; a file that is no picture leaves the drawing as it is.
TEST_F(ObjectsPaintFacade, SavedPicturesLoadBackAndBadFilesChangeNothing)
{
    ASSERT_TRUE(objects.loadDrawing(id, writePicture(QStringLiteral("red.png"), Qt::red)));
    QString const saved = objects.saveDrawing(id);
    ASSERT_FALSE(saved.isEmpty());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The escape ends at the P, which is no hex digit, so this is the byte 0x89 and the letters
    // PNG, the start of every PNG file.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));

    ASSERT_TRUE(objects.clearDrawing(id));
    ASSERT_TRUE(objects.drawingHasPrevStep(id));
    // Neither replaces the drawing, so the clear stays undoable.
    for (QString const& bad :
         {writeFile(QStringLiteral("text.png"), "not a picture"), files.filePath(QStringLiteral("missing.png"))}) {
        // True does not mean that a picture was read: an unreadable file and a missing one both
        // get it. What shows that nothing was loaded is the step that is still there.
        ASSERT_TRUE(objects.loadDrawing(id, bad));
        EXPECT_TRUE(objects.drawingHasPrevStep(id)) << bad.toStdString();
    }
    // The saved picture replaces the drawing and starts its history anew.
    ASSERT_TRUE(objects.loadDrawing(id, saved));
    EXPECT_FALSE(objects.drawingHasPrevStep(id));
}

TEST_F(ObjectsPaintFacade, VisibilityIsSetAndReported)
{
    QSignalSpy shown(&objects, &Objects::drawingVisibleChanged);
    // The starting value is read and then inverted, so the call is a real change whichever way the
    // drawing starts. The getter follows at once, the signal only after events have run.
    bool const before = objects.isDrawingVisible(id);
    ASSERT_TRUE(objects.setDrawingVisible(id, !before));
    EXPECT_EQ(objects.isDrawingVisible(id), !before);
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last().at(0).toInt(), id);
    EXPECT_EQ(shown.last().at(1).toBool(), !before);
}

// Tools by number: the ones that name a tool switch drawing on, the rest are refused; weights are held to 1..20.
TEST_F(ObjectsPaintFacade, ToolsWeightsAndColours)
{
    struct Case
    {
        int tool;
        bool accepted;
    };
    for (Case const c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, true},
                         Case{6, true}, Case{7, false}, Case{-1, false}}) {
        // Switched off before each case, so that enabled tells of this call alone. Otherwise tool
        // 1, which is refused, would still find painting on from tool 0.
        objects.disablePainting();
        EXPECT_EQ(objects.setPaintTool(c.tool), c.accepted) << c.tool;
        Objects::PaintToolState const state = objects.paintToolState();
        EXPECT_EQ(state.enabled, c.accepted) << c.tool;
        if (c.accepted)
            EXPECT_EQ(state.tool, c.tool);
    }
    for (int const shape : {0, 1, 2}) {
        EXPECT_TRUE(objects.setPaintShape(shape));
        EXPECT_EQ(objects.paintToolState().shape, shape);
    }
    EXPECT_FALSE(objects.setPaintShape(3));
    // The refused 3 leaves the last shape of the loop, 2, in place.
    EXPECT_EQ(objects.paintToolState().shape, 2);

    // No events have run since the loops above, so reports queued there may reach these spies as
    // well. That is why the checks below read the last report and not the first.
    QSignalSpy enabled(&objects, &Objects::paintToolEnabledChanged);
    QSignalSpy weights(&objects, &Objects::paintToolWeightChanged);
    QSignalSpy colours(&objects, &Objects::paintToolColorChanged);
    objects.disablePainting();
    // 25 lies above the range, so both the report and the state must give 20.
    objects.setPaintWeight(25.f);
    objects.setPaintColor(QColor(10, 20, 30, 128));
    EXPECT_TRUE(enabled.isEmpty() && weights.isEmpty() && colours.isEmpty()) << "reported queued";
    ASSERT_TRUE(waitFor([&] { return !enabled.isEmpty() && !weights.isEmpty() && !colours.isEmpty(); }));
    EXPECT_FALSE(enabled.last().at(0).toBool());
    EXPECT_EQ(weights.last().at(0).toFloat(), 20.f);
    EXPECT_EQ(colours.last().at(0).value<QColor>(), QColor(10, 20, 30, 128));
    EXPECT_EQ(objects.paintToolState().weight, 20.f);
}

// Only a file that reads as a stamp joins the library; a stamp is picked by its place in the list.
TEST_F(ObjectsPaintFacade, StampFilesAreCheckedBeforeTheyJoin)
{
    // The library may already hold stamps, so later counts are compared with this one.
    int const before = objects.stampPreviews().size();
    QByteArray const svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10' fill='red'/></svg>";
    struct Case
    {
        char const* name;
        QByteArray content;
    };
    // A picture that names a file of the disk would lose it to the guard: it is refused, not kept cut.
    QByteArray const namesAFile = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                  "width='10' height='10'><rect width='10' height='10' fill='red'/>"
                                  "<image width='10' height='10' xlink:href='" +
                                  writeFile(QStringLiteral("green.png"), "not looked at").toUtf8() + "'/></svg>";
    // Both name and content count. The first and last cases hold the same good picture that is
    // accepted below as square.svg, but end in .png and in upper-case .SVG; the others have an
    // accepted kind of name or a broken, empty or disk-naming content.
    for (Case const& c :
         {Case{"stamp.png", svg}, Case{"broken.svg", "<svg><rect"}, Case{"empty.svg", ""},
          Case{"broken.mbr", "PK\x03\x04 not a zip"}, Case{"names.svg", namesAFile}, Case{"upper.SVG", svg}}) {
        EXPECT_FALSE(objects.addStampFile(writeFile(QString::fromLatin1(c.name), c.content))) << c.name;
    }
    EXPECT_FALSE(objects.addStampFile(files.path())) << "a folder";
    EXPECT_EQ(objects.stampPreviews().size(), before);

    QSignalSpy added(&objects, &Objects::stampAdded);
    QString const square = writeFile(QStringLiteral("square.svg"), svg);
    ASSERT_TRUE(objects.addStampFile(square));
    // Unlike the other reports in these tests, this one comes directly, so it is counted without
    // running events.
    ASSERT_EQ(added.count(), 1) << "reported before the call returns";
    // The report names a file other than the one given. Both paths must read back as the same
    // picture.
    QString const copy = added.at(0).at(0).toString();
    EXPECT_NE(copy, square);
    EXPECT_EQ(objects.stampOfFile(copy).icon(0), svg);
    EXPECT_EQ(objects.stampOfFile(square).icon(0), svg);
    EXPECT_FALSE(objects.stampOfFile(files.filePath(QStringLiteral("missing.svg"))).isValid());
    QVector<core::video::paint::StampSettings> const stamps = objects.stamps();
    QList<QByteArray> const previews = objects.stampPreviews();
    // Exactly one more than at the start: the refused files and the folder left nothing behind.
    ASSERT_EQ(previews.size(), before + 1);
    ASSERT_EQ(stamps.size(), previews.size());
    for (int i = 0; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i].previewIcon(), previews[i]) << "in the same order";
    // Places run from 0 to size - 1, so the size itself is the first one past the end.
    EXPECT_FALSE(objects.setCurrentStamp(previews.size()));
    EXPECT_FALSE(objects.setCurrentStamp(-1));
    objects.disablePainting();
    ASSERT_TRUE(objects.setCurrentStamp(previews.size() - 1));
    Objects::PaintToolState const state = objects.paintToolState();
    EXPECT_TRUE(state.hasStamp);
    // Picking a stamp does not switch painting on, whereas picking a tool does. Painting was
    // switched off just before so that this shows.
    EXPECT_FALSE(state.enabled);
}

TEST_F(ObjectsPaintFacade, PenStylesAreAddedAndRemoved)
{
    objects.addPenStyle(QColor(1, 2, 3), 7.);
    QMap<int, Objects::PenStyle> const styles = objects.penStyles();
    ASSERT_FALSE(styles.isEmpty());
    // The map is sorted by key and the new style is expected under the highest one, which is how
    // the test finds it.
    int const key = styles.lastKey();
    EXPECT_EQ(styles.last().color, QColor(1, 2, 3));
    EXPECT_EQ(styles.last().weight, 7.);

    QSignalSpy removed(&objects, &Objects::penStyleRemoved);
    objects.removePenStyle(key);
    // The style is gone as soon as the call returns; only the report has to wait for events.
    EXPECT_FALSE(objects.penStyles().contains(key));
    ASSERT_TRUE(waitFor([&] { return !removed.isEmpty(); }));
    EXPECT_EQ(removed.first().at(0).toInt(), key);
}

// Removing a recent picture keeps the others under their own keys.
TEST_F(ObjectsPaintFacade, RecentPicturesKeepTheirKeys)
{
    QStringList paths;
    for (char const* name : {"a.png", "b.png", "c.png"}) {
        paths << writePicture(QString::fromLatin1(name), Qt::blue);
        objects.addRecentDrawing(paths.last());
    }
    QMap<int, QString> const listed = objects.recentDrawings();
    // Exactly three, so the list has to be empty when the test starts.
    ASSERT_EQ(listed.size(), 3);
    // The fallback of -1 tells a path that is not listed from one listed under key 0.
    int const middle = listed.key(paths[1], -1);
    ASSERT_GE(middle, 0);

    QSignalSpy removed(&objects, &Objects::recentDrawingRemoved);
    objects.removeRecentDrawing(middle);
    ASSERT_TRUE(waitFor([&] { return !removed.isEmpty(); }));
    EXPECT_EQ(removed.first().at(0).toInt(), middle);
    QMap<int, QString> const left = objects.recentDrawings();
    ASSERT_EQ(left.size(), 2);
    // Looks the remaining paths up by the keys they had before the removal. With keys 0, 1 and 2
    // in that order, c.png must still be found under 2 and not move down to 1.
    EXPECT_EQ(left.value(listed.key(paths[0])), paths[0]);
    EXPECT_EQ(left.value(listed.key(paths[2])), paths[2]);
    // A key that is not in the list is ignored.
    objects.removeRecentDrawing(99);
    EXPECT_EQ(objects.recentDrawings().size(), 2);
}

TEST_F(ObjectsPaintFacade, BlurAreasOfAScene)
{
    int const scene = objects.blurScene();
    // 0 is a valid scene ID here; only a negative number fails.
    ASSERT_GE(scene, 0);
    std::optional<Objects::BlurState> const state = objects.blurState(scene);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->editing);
    // An unknown scene gives an empty state and refuses the change.
    EXPECT_FALSE(objects.blurState(987654));
    EXPECT_FALSE(objects.setBlurEditing(987654, true));

    QSignalSpy editing(&objects, &Objects::blurEditingChanged);
    QSignalSpy visible(&objects, &Objects::blurVisibleChanged);
    ASSERT_TRUE(objects.setBlurEditing(scene, true));
    // The state was copied before any change, so its inverse is still the opposite of the starting
    // value here and in the check of the report below.
    ASSERT_TRUE(objects.setBlurVisible(scene, !state->visible));
    EXPECT_TRUE(objects.blurState(scene)->editing);
    ASSERT_TRUE(waitFor([&] { return !editing.isEmpty() && !visible.isEmpty(); }));
    EXPECT_EQ(editing.last().at(0).toInt(), scene);
    EXPECT_TRUE(editing.last().at(1).toBool());
    EXPECT_EQ(visible.last().at(1).toBool(), !state->visible);
    ASSERT_TRUE(objects.clearBlur(scene));
    // Clearing removes the blur itself, not just its content, and editing can still be switched
    // off afterwards.
    EXPECT_FALSE(objects.blurState(scene)->exists);
    ASSERT_TRUE(objects.setBlurEditing(scene, false));
}

// The drawing taken out of its scene is told once, and its ID answers nothing from then on.
TEST_F(ObjectsPaintFacade, ADrawingLeavingItsSceneIsToldOnce)
{
    QSignalSpy removed(&objects, &Objects::drawingObjectRemoved);
    ASSERT_TRUE(objects.removeObject(id));
    ASSERT_TRUE(waitFor([&] { return !removed.isEmpty(); }));
    // Waiting stopped at the first report; running events further gives a second one the chance to
    // arrive before they are counted.
    settle();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().at(0).toInt(), id);
    // Lets go of both references the test holds, so the calls below have nothing but the ID to go
    // by.
    object.clear();
    made.clear();
    settle();
    EXPECT_FALSE(objects.clearDrawing(id));
    EXPECT_FALSE(objects.setDrawingVisible(id, true));
    // On a drawing still in its scene even a missing file is answered with true, so false is the
    // answer to an ID that is gone.
    EXPECT_FALSE(objects.loadDrawing(id, QString()));
    EXPECT_TRUE(objects.saveDrawing(id).isEmpty());
    EXPECT_FALSE(objects.drawingHasPrevStep(id));
}

} // namespace objects_paint_facade_test
