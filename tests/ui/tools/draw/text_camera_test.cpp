// The text panel's words as an application that reads the virtual camera sees them: the engine root's own virtual
// device activates the camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's
// pipewiresrc reads the camera's node at 1280 x 720. Words typed in the panel show in the text's colour over its
// background at the opacity typed in the panel.

#include "core/facade/objects.h"
#include "core/facade/preview.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/text/text.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/text_edit.h"
#include "ui/tools/draw/text_widget.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// The mean colour of a square patch: the empty scene's ground is grainy, a lone pixel is not its colour.
inline QColor meanOf(QImage const& image, QPoint const& topLeft, int side = 12)
{
    // The patch must lie wholly inside the image. The sums hold 144 pixels at the default side,
    // and the division drops the remainder, so a mean may come out up to one step low.
    long red = 0, green = 0, blue = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            QColor const c = image.pixelColor(topLeft + QPoint(x, y));
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    long const n = long(side) * side;
    return QColor(int(red / n), int(green / n), int(blue / n));
}

using camera_reader::CameraReader;
using video_panel_fixture::waitUntil;

class TextCamera : public camera_session::CameraSession
{
protected:
    TextCamera() : CameraSession("text") {}

    // The reader and the panel go while the text object and the engine still exist, and the base
    // class's own TearDown comes last. The object leaves the scene's list before the test drops
    // its reference.
    void TearDown() override
    {
        reader.reset();
        panel.reset();
        // Either is still null when an assertion ended the test early.
        if (box && object)
            box->objectList()->deleteObject(object);
        object.reset();
        CameraSession::TearDown();
    }

    // A real pointer click at the widget's centre, given in screen coordinates. It returns only
    // once the keyboard focus is on the widget or on a child of it, because the keys sent
    // afterwards go to whatever holds the focus.
    void click(QWidget* widget)
    {
        ASSERT_TRUE(video_panel_fixture::clickAt(widget->mapToGlobal(widget->rect().center())));
        ASSERT_TRUE(
            waitUntil([&] { return widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()); }, 3000))
            << "no focus";
    }

    // The box of the pixels near the colour; the camera's frames come as YUV, so each channel may move a little.
    static QRect boundsOf(QImage const& image, QColor const& colour, int tolerance)
    {
        // Starts null, and each match widens it: matches at (200, 300) and (210, 320) give a box
        // 11 wide and 21 high. With no match it stays empty, which the test reads as no words.
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= tolerance &&
                    std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    }

    // Borrowed from the engine's box collection, not owned here.
    core::video::box::IBox* box = nullptr;
    QSharedPointer<core::video::IObjectItem> object;
    std::unique_ptr<ui::tools::draw::TextWidget> panel;
    std::unique_ptr<CameraReader> reader;
};

TEST_F(TextCamera, TypedWordsShowInTheirColourOverTheBackgroundAtTheTypedOpacity)
{
    // The pixel positions checked below hold only at 1280 x 720, so the test waits until the
    // preview reports that size.
    ASSERT_TRUE(root->videoCore()->setResolutionType(core::video::resolution::Type::P720));
    ASSERT_TRUE(waitUntil([&] { return facades->preview().frameSize() == QSize(1280, 720); }));
    core::video::box::ICollection* const boxes = root->videoCore()->boxCollection();
    box = boxes->boxByID(boxes->liveBoxID());
    ASSERT_NE(box, nullptr);
    // With the layers gone, a patch outside the text's rectangle shows the bare scene.
    for (auto const& layer : box->layers())
        box->removeLayer(layer);
    object =
        QSharedPointer<core::video::IObjectItem>(box->createObjectItem(core::video::IObjectItem::Type::Text, true));
    ASSERT_TRUE(object);
    box->objectList()->appendObject(object);
    auto const text = object.dynamicCast<core::video::TextObjectItem>()->textInterface();
    text->setRect(QRectF(0.1, 0.3, 0.8, 0.4));
    text->setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    // Starting empty, any words found later come from the typing.
    text->setText(QString());
    text->setTextColor(QColor(230, 30, 30));
    text->setBackgroundColor(QColor(30, 30, 230));
    // Looked up after the object joined the list, since the lookup takes the box's last text.
    int const id = facades->objects().lastObject(box->id(), core::facade::SelectedKind::Text);
    ASSERT_GT(id, 0);

    panel = std::make_unique<ui::tools::draw::TextWidget>(facades.get(), id);
    panel->resize(300, 640);
    panel->move(20, 20);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    auto* const words = panel->findChild<ui::controls::TextEdit*>(QStringLiteral("textText"));
    ASSERT_NE(words, nullptr);
    click(words);
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("MMM")}));
    auto* const opacity = panel->findChild<ui::controls::NumberEdit*>(QStringLiteral("textBackgroundOpacity"));
    ASSERT_NE(opacity, nullptr);
    click(opacity->lineEdit());
    // Selects the old value, so that 50 replaces it instead of joining its digits.
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("50")}));
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
    // The background starts opaque at alpha 255 and 50 % is about 128, so an alpha below 200 shows
    // that the typed opacity has arrived.
    ASSERT_TRUE(waitUntil([&] {
        return text->text() == QStringLiteral("MMM") && text->backgroundColor().alpha() < 200;
    })) << "the text holds \""
        << text->text().toStdString() << "\" on alpha " << text->backgroundColor().alpha();

    ASSERT_TRUE(waitUntil([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
    // The reader starts only after the text holds both edits, and more than three frames must come
    // before one is judged.
    reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/reader"));
    ASSERT_TRUE(waitUntil([&] { return reader->frames() > 3; }, 30000)) << reader->log();
    QImage const frame = reader->latest().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(frame.size(), QSize(1280, 720));
    test_support::keepPicture(frame, QStringLiteral("camera_text"));

    // The text's rectangle in pixels: 0.1 x 1280 = 128, 0.3 x 720 = 216, 0.8 x 1280 = 1024 and 0.4
    // x 720 = 288.
    QRect const area(128, 216, 1024, 288);
    // A tolerance of 45 accepts red from 185 up with green and blue up to 75, which keeps the blue
    // background out.
    QRect const red = boundsOf(frame, QColor(230, 30, 30), 45);
    ASSERT_FALSE(red.isEmpty()) << "no words in the camera's frame";
    EXPECT_TRUE(area.adjusted(-2, -2, 2, 2).contains(red)) << "the words lie in the text's rectangle";
    // Half of the blue over the scene, beside the words.
    QColor const scene = meanOf(frame, QPoint(8, 8));
    // The patch covers x 134 to 145 and y 222 to 233, in the rectangle's top left corner; words
    // reaching into it would spoil the mean.
    QColor const ground = meanOf(frame, area.topLeft() + QPoint(6, 6));
    // If the scene's blue were 40, the expected value would be (40 + 230) / 2 = 135. An opaque
    // background would give 230 and a missing one 40, both well outside the margin of 20.
    EXPECT_NEAR(ground.blue(), (scene.blue() + 230) / 2, 20) << "the background at 50 %";
    EXPECT_NEAR(ground.red(), (scene.red() + 30) / 2, 20);
}

} // namespace
