// A scene's overlays made through the mouse in one start of the program come back in the next from the same
// settings store: the drawing, the blur area, the placed text and the time overlay. Between the two starts the
// sqlite3 program shows their values in the store file.

#include "libcore/misc/storage_location.h"
#include "libcore/video/blur/blur_area.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/time.h"
#include "tests/libcore/video/overlays_live/overlays_live_support.h"
#include "tests/support/child_process.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <gtest/gtest.h>

namespace overlays_restore_test {

using core::video::DrawObjectItem;
using core::video::IObjectItem;
using core::video::TextObjectItem;
using core::video::TimeObjectItem;
using overlays_live::kMadeAt;
using overlays_live::Scenes;

// Both starts open their collection under this one node name, so the second looks for the scene
// where the first saved it.
QString const kNode = QStringLiteral("box_collection");
QPointF const kTextAt(0.1, 0.6);
// Relative to the frame, so at 1280x720 the area spans x 704 to 1088 and y 72 to 288. The pen's
// drag passes below it: at x = 0.85 the line is at about y = 0.48, while the area ends at 0.4.
QRectF const kBlurRect(0.55, 0.1, 0.3, 0.3);

// What the first start leaves for the test and the second start, beside the store in the data folder.
QString dataHome()
{
    // Read in the child tests; the parent test uses the folder it created itself. An unset
    // variable gives an empty string, and the paths built from it would then start at the root.
    return qEnvironmentVariable("VEZMORA_DATA_HOME");
}

QString expectationsPath(QString const& home)
{
    return home + QStringLiteral("/overlays-expected");
}

// The first start's frame with the time overlay switched off: the clock's time of day moves on between the starts.
QString writtenFramePath(QString const& home)
{
    return home + QStringLiteral("/overlays-written.png");
}

// Each line is a key, a space and a value, split at the first space so that a store path with
// spaces stays whole. A file that can't be opened gives an empty hash, which the caller has to
// check for.
QHash<QString, QString> readExpectations(QString const& home)
{
    QHash<QString, QString> values;
    QFile file(expectationsPath(home));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        QString const line = stream.readLine();
        int const space = line.indexOf(QLatin1Char(' '));
        if (space > 0)
            values.insert(line.left(space), line.mid(space + 1));
    }
    return values;
}

// Only looks and creates nothing, unlike Scenes::create. Null means that the scene has no object
// of that type, or that the first one is not an Item.
template <typename Item> QSharedPointer<Item> firstOf(Scenes& scenes, IObjectItem::Type type)
{
    for (auto const& object : scenes.scene().objects())
        if (object->type() == type)
            return object.template dynamicCast<Item>();
    return {};
}

// The order matters: the first child must finish writing before the store is queried, and the
// second child reads the same folder. The folder belongs to `home`, which lives until the end of
// the test.
TEST(OverlaysLiveRestore, ASecondProcessRestoresTheOverlaysFromTheStore)
{
    test_support::TempFolder home;
    QString const folder = QString::fromStdString(home.str());
    test_support::runChild("OverlaysLiveChild.DISABLED_Write", folder);

    QHash<QString, QString> const written = readExpectations(folder);
    ASSERT_TRUE(written.contains(QStringLiteral("store"))) << "the first start left no expectations";
    QString const store = written.value(QStringLiteral("store"));
    // Gives the number of rows as text, for the object whose id the first start wrote under that
    // key. The comparison with "1" below fails both for a value never saved and for one saved
    // twice.
    auto const count = [&](char const* object, char const* name) {
        return test_support::sqliteQuery(store, QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1 AND "
                                                               "name = '%2';")
                                                    .arg(written.value(QLatin1String(object)))
                                                    .arg(QLatin1String(name)));
    };
    struct Stored
    {
        // A key of the expectations file, not the id itself; `name` has to be spelled exactly as
        // in the store.
        char const* object;
        char const* name;
    } const values[] = {{"paint", "paint_buffer"}, {"paint", "draw_visible"}, {"blur", "vertices_for_blur"},
                        {"blur", "blur_visable"},  {"text", "text"},          {"text", "rect"},
                        {"clock", "visible"},      {"clock", "format"}};
    for (Stored const& value : values)
        EXPECT_EQ(count(value.object, value.name), QStringLiteral("1")) << value.object << " " << value.name;
    // A row alone could hold an empty picture, so its size is checked too. A query that returns
    // nothing becomes 0 in toInt and fails here as well.
    EXPECT_GT(test_support::sqliteQuery(store, QStringLiteral("SELECT length(data) FROM value WHERE object_id = %1 "
                                                              "AND name = 'paint_buffer';")
                                                   .arg(written.value(QStringLiteral("paint"))))
                  .toInt(),
              100)
        << "the drawing's picture is in the store";

    test_support::runChild("OverlaysLiveChild.DISABLED_Read", folder);
}

// The DISABLED_ prefix keeps googletest from running this in an ordinary run; the parent test
// starts it by name. Each tool is switched on just for its own gesture, because all gestures go
// through the same mouse manager.
TEST(OverlaysLiveChild, DISABLED_Write)
{
    Scenes scenes(kNode);
    scenes.showPicture(overlays_live::chequerboard(kMadeAt));

    auto const draw = scenes.create<DrawObjectItem>(IObjectItem::Type::Draw);
    ASSERT_TRUE(draw);
    draw->setVisible(true);
    auto* const tools = scenes.collection.paintTools();
    tools->setTool(core::video::paint::PaintToolType::PenTool);
    tools->setColor(Qt::red);
    tools->setWeight(12);
    tools->enable();
    scenes.drag(QPointF(0.1, 0.9), QPointF(0.9, 0.45));
    // Has to come before the blur's drag, which would otherwise reach a pen that is still enabled.
    tools->disable();

    auto const blur = scenes.scene().blurInterface();
    blur->setVisible(true);
    blur->setEnabled(true);
    scenes.drag(kBlurRect.topLeft(), kBlurRect.bottomRight());
    blur->setEnabled(false);
    ASSERT_EQ(blur->vertices().size(), 1);

    // No object is returned yet: the text comes into being with the click that places it, so it is
    // looked up in the scene afterwards.
    EXPECT_EQ(scenes.scene().createObjectItem(IObjectItem::Type::Text, false), nullptr);
    scenes.click(kTextAt);
    auto const text = firstOf<TextObjectItem>(scenes, IObjectItem::Type::Text);
    ASSERT_TRUE(text);

    auto const time = scenes.create<TimeObjectItem>(IObjectItem::Type::Time);
    ASSERT_TRUE(time);
    time->timeInterface()->clock()->enable();
    time->setVisible(true);

    time->setVisible(false);
    // Serves twice: as the picture the second start compares with, and as the frame that
    // composeUntilChanged waits to see replaced.
    QImage const withoutClock = scenes.compose();
    time->setVisible(true);
    test_support::keepPicture(scenes.composeUntilChanged(withoutClock), QStringLiteral("restore_written"));
    ASSERT_TRUE(withoutClock.save(writtenFramePath(dataHome())));
    // Saved with the time overlay visible again, and before the expectations are written, so an
    // expectations file means that the save succeeded.
    ASSERT_TRUE(scenes.collection.saveToSettings(true));

    auto const* const area = dynamic_cast<core::video::blur::BlurArea const*>(blur.data());
    ASSERT_TRUE(area);
    QFile file(expectationsPath(dataHome()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // The temporary stream writes its buffer out when it is destroyed at the end of this
    // statement. The keys must match those the parent test looks up.
    QTextStream(&file) << "store " << core::misc::settingsPath() << "\n"
                       << "paint " << draw->paintInterface()->ID() << "\n"
                       << "blur " << area->ID() << "\n"
                       << "text " << text->textInterface()->ID() << "\n"
                       << "clock " << time->timeInterface()->clock()->ID() << "\n";
}

TEST(OverlaysLiveChild, DISABLED_Read)
{
    QImage const written(writtenFramePath(dataHome()));
    ASSERT_FALSE(written.isNull());

    Scenes scenes(kNode);
    scenes.showPicture(overlays_live::chequerboard(kMadeAt));
    // Found, not created: Scenes::create would ask for a new object and so could hide one that was
    // not restored.
    auto const draw = firstOf<DrawObjectItem>(scenes, IObjectItem::Type::Draw);
    auto const text = firstOf<TextObjectItem>(scenes, IObjectItem::Type::Text);
    auto const time = firstOf<TimeObjectItem>(scenes, IObjectItem::Type::Time);
    ASSERT_TRUE(draw && text && time) << "the scene's objects came back";
    EXPECT_TRUE(draw->isVisible());
    // The pen as the user left it, kept by the collection.
    auto* const tools = scenes.collection.paintTools();
    EXPECT_EQ(tools->tool(), core::video::paint::PaintToolType::PenTool);
    EXPECT_EQ(tools->color(), QColor(Qt::red));
    EXPECT_FLOAT_EQ(tools->weight(), 12.0f);
    // The click point became the top left corner of the text, and its size is the fixed relative
    // one.
    EXPECT_EQ(text->textInterface()->rect(), QRectF(kTextAt, core::video::text::Text::rectSizeRelative));
    auto* const clock = time->timeInterface()->clock();
    EXPECT_FALSE(clock->isDisabled());
    auto const blur = scenes.scene().blurInterface();
    EXPECT_TRUE(blur->isVisible());
    ASSERT_EQ(blur->vertices().size(), 1);

    // Beside the clock the frame is the first start's to the pixel: the drawing, the blur and the text came back.
    time->setVisible(false);
    QImage const withoutClock = scenes.compose();
    // Must hold before changedBounds, which walks the first frame's size and reads the same
    // positions in the second.
    ASSERT_EQ(withoutClock.size(), written.size());
    QRect const differing = overlays_live::changedBounds(withoutClock, written.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(differing.isEmpty()) << "pixels differ within " << differing.x() << "," << differing.y() << " "
                                     << differing.width() << "x" << differing.height();
    time->setVisible(true);
    // Gives up after five seconds and returns the last frame, so a clock that never shows fails
    // the check below and does not hang the test.
    QImage const frame = scenes.composeUntilChanged(withoutClock);
    test_support::keepPicture(frame, QStringLiteral("restore_read"));
    EXPECT_FALSE(overlays_live::changedBounds(frame, withoutClock).isEmpty()) << "the restored clock is drawn";
}

} // namespace overlays_restore_test
