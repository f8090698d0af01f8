// The main road of a new user, end to end: the live scene's preset header, its add-source button, each source entry
// of the menu under the real pointer (file dialogs filled with typed names, the area selection dragged), and the
// picture of the chosen source both in the composed live frame and in what gst-launch-1.0 reads from the virtual
// camera. The engine root's own virtual device runs the camera-extension program on a PipeWire session of the
// test's own; the desktop the screen sources capture is made of windows of one colour each, painted by the X server.

#include "tests/ui/tools/presets/road/road_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace source_road_test {

// The spots a picture of the whole desktop shows its two halves at, whether it is fitted, filled or stretched.
Look const bothHalves = all({colourAt({0.25, 0.5}, leftColour), colourAt({0.75, 0.5}, rightColour)});

// A small region round the middle of the picture, clear of the very middle where xclock's hands meet.
QRectF const middle(0.42, 0.3, 0.16, 0.4);

class RoadCameraAndColour : public SourceRoad
{
};
class RoadFiles : public SourceRoad
{
};
class RoadWindows : public SourceRoad
{
};
class RoadScreens : public SourceRoad
{
};

// The synthetic camera, chosen at the top of the menu: its pattern shows and its frame counter rises; a colour
// from "Color Source" fills the live frame with exactly its value.
TEST_F(RoadCameraAndColour, TheCameraAndAColourShow)
{
    QString const camera = QString::fromLatin1(synthetic::defaultDeviceName);
    auto const& colours = core::misc::embedColors();
    ASSERT_GT(colours.size(), 3);
    QColor const colour = colours.at(3).first;
    QString const colourName = colours.at(3).second;
    run({
        {"camera",
         info::Type::Camera,
         {},
         [=](QMenu* menu) { choosePath(menu, {camera}); },
         {},
         cameraPattern(),
         0,
         true},
        {"colour",
         info::Type::Blank,
         {},
         [=](QMenu* menu) {
             choosePath(menu, {"Color Source", colourName});
         },
         {},
         all({colourAt({0.5, 0.5}, colour.rgb()), colourAt({0.05, 0.05}, colour.rgb()),
              colourAt({0.95, 0.95}, colour.rgb())}),
         0},
    });
}

// A picture and a movie through "Images & Videos", a PDF through "PDF", each file made here and typed into the
// file dialog.
TEST_F(RoadFiles, AnImageAMovieAndAPdfShow)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {"-size", "640x360", "xc:" + hex(imageColour), fixtures + "/still.png"}),
              0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                           "color=c=" + hex(movieColour) + ":s=640x360:r=25:d=30",
                                                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                                           "yuv420p", fixtures + "/clip.mp4"}),
              0);
    ASSERT_TRUE(test_support::writeTestPdf(fixtures + "/pages.pdf", {test_support::a4LandscapePoints}));
    startSoundServer();
    run({
        {"image",
         info::Type::Image,
         {},
         [this](QMenu* menu) {
             answerFileDialog(QStringLiteral("ui/open_media_folder"), QStringLiteral("still.png"));
             choosePath(menu, {"Images & Videos"});
         },
         {},
         colourAt({0.5, 0.5}, imageColour),
         2},
        {"movie",
         info::Type::Movie,
         {},
         [this](QMenu* menu) {
             answerFileDialog(QStringLiteral("ui/open_media_folder"), QStringLiteral("clip.mp4"));
             choosePath(menu, {"Images & Videos"});
         },
         {},
         colourAt({0.5, 0.5}, movieColour),
         8},
        // The page is white with a blue block in its top-left quarter, a frame, a diagonal and a line of text.
        {"pdf",
         info::Type::Pdf,
         {},
         [this](QMenu* menu) {
             answerFileDialog(QStringLiteral("ui/open_pdf_folder"), QStringLiteral("pages.pdf"));
             choosePath(menu, {"PDF"});
         },
         {},
         all({share({0, 0, 1, 1}, white, 0.3), share({0, 0, 1, 1}, pdfBlock, 0.08, 0.4)}),
         12},
    });
}

// xclock's face through "App Window" and "App Area", and a rectangle dragged in the area selection over the
// window of the third colour.
TEST_F(RoadWindows, AWindowItsAreaAndACustomAreaShow)
{
    QString const caption = startClock();
    ASSERT_FALSE(caption.isEmpty());
    Look const face =
        all({share(middle, white, 0.7), share(middle, leftColour, 0, 0.02), share(middle, rightColour, 0, 0.02)});
    // A rectangle inside the window.
    QRect const marked = areaWindow.adjusted(10, 10, -10, -10);
    run({
        {"app window",
         info::Type::Application,
         {},
         [=](QMenu* menu) {
             choosePath(menu, {"Desktop", "App Window", caption});
         },
         {},
         face,
         2},
        {"app area",
         info::Type::Application,
         {},
         [=](QMenu* menu) {
             choosePath(menu, {"Desktop", "App Area", caption});
         },
         {},
         face,
         2},
        {"custom area",
         info::Type::CustomArea,
         {},
         [=](QMenu* menu) {
             answerAreaSelection(marked);
             choosePath(menu, {"Desktop", "Custom area"});
         },
         {},
         all({colourAt({0.5, 0.5}, areaColour), share({0.3, 0.3, 0.4, 0.4}, areaColour, 0.9)}),
         2},
    });
}

// The whole desktop on one display ("Fullscreen"), then on two ("All displays", and the right one by its name),
// and the area under the pointer, which follows it: on the third colour's window, then below it.
TEST_F(RoadScreens, TheDesktopItsDisplaysAndTheAreaUnderThePointerShow)
{
    QString right;
    run({
        {"fullscreen",
         info::Type::FullScreen,
         {},
         [](QMenu* menu) {
             choosePath(menu, {"Desktop", "Fullscreen"});
         },
         {},
         bothHalves,
         2},
        {"all displays",
         info::Type::FullScreen,
         [this] { twoDisplays(); },
         [](QMenu* menu) {
             choosePath(menu, {"Desktop", "All displays"});
         },
         {},
         bothHalves,
         2},
        {"right display",
         info::Type::Screen,
         [&] { right = displayAt(rightHalf.center()); },
         [&](QMenu* menu) {
             ASSERT_FALSE(right.isEmpty());
             choosePath(menu, {"Desktop", right});
         },
         {},
         all({colourAt({0.5, 0.5}, rightColour), share({0, 0, 1, 1}, leftColour, 0, 0.01)}),
         2},
        {"area under cursor on the window",
         info::Type::CursorArea,
         {},
         [](QMenu* menu) {
             choosePath(menu, {"Desktop", "Area under cursor"});
         },
         [] { pointerTo(areaWindow.center()); },
         share({0, 0, 1, 1}, areaColour, 0.05),
         2},
        {"area under cursor below the window",
         info::Type::CursorArea,
         {},
         [](QMenu* menu) {
             choosePath(menu, {"Desktop", "Area under cursor"});
         },
         [] { pointerTo(QPoint(320, 1000)); },
         all({share({0, 0, 1, 1}, areaColour, 0, 0.005), share({0, 0, 1, 1}, leftColour, 0.2)}),
         2},
    });
}

} // namespace source_road_test
