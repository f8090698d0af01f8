/*
 * Checks DialogWidget from its answer to its look: what the blocking show calls return, how the
 * dialog sizes and places itself, how it handles presses, and how it paints under each theme.
 * showDialog and showInMainWindow return the dialog's result, so a test queues the answer with
 * whileWaiting first, or leaves the answer to the auto-close timer. The later tests run the same
 * dialog through both hosts, a window of its own and the main window, and measure it while it
 * waits. The first test runs without the fixture, because it needs the interface's application
 * object to be absent.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/layered_background.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace dialog_test;
using ui::common::DialogWidget;

// The expected graphics effect of a rounded dialog depends on this switch, so the test reads it
// and holds under either setting.
bool standaloneDialogs()
{
    return core::feature::manager()->uiFeatureManager()->isStandaloneDialogs();
}

TEST(DialogWidgetAlone, WithoutTheInterfaceNothingIsShownAndTheAnswerIsRejected)
{
    // The fixture's TearDown destroys the application object, so this holds even when fixture
    // tests ran earlier in the same process.
    ASSERT_EQ(ui::app(), nullptr);
    DialogWidget dialog;
    // An Accepted left from before must not leak out as the answer of a dialog that was never
    // shown.
    dialog.setResult(QDialog::Accepted);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.showDialog(3), QDialog::Rejected);
    EXPECT_EQ(dialog.showInMainWindow(-1), QDialog::Rejected);
    EXPECT_EQ(DialogWidget::showDialog(&dialog, -1), QDialog::Rejected);
    // The first call asked for a 3 second auto-close, so finishing within one second proves that
    // it did not wait for the timer.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(dialog.isVisible());
}

class DialogWidgetTest : public DialogTest
{
};

TEST_F(DialogWidgetTest, AnUnansweredDialogIsRejectedByItsAutoCloseTimer)
{
    SwatchDialog dialog(Qt::darkCyan);
    // The timer has to overwrite this, so a Rejected result cannot be the initial one.
    dialog.setResult(QDialog::Accepted);
    QElapsedTimer clock;
    clock.start();
    // No step is queued, so only the timer can end this wait.
    EXPECT_EQ(dialog.showDialog(3), QDialog::Rejected);
    // A coarse timer, as Qt's timers are by default, may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 2800);
    // A loose upper bound: it tells a timer that fired from a wait that ended some other way much
    // later, and leaves room for a slow machine.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogWidgetTest, AcceptStopsTheAutoCloseTimer)
{
    SwatchDialog dialog(Qt::darkCyan);
    int rejectsLater = 0;
    whileWaiting([&] { dialog.accept(); });
    // The timer is set to one second, but the queued accept runs on an early turn of the loop and
    // ends the wait first.
    EXPECT_EQ(dialog.showDialog(1), QDialog::Accepted);
    // Had the timer gone on, it would reject the closed dialog a second later.
    QElapsedTimer clock;
    clock.start();
    // 1500 ms outlast the one second timer with its tolerance. Events must be processed meanwhile,
    // or a timer still running could not fire.
    while (clock.elapsed() < 1500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // Counts the turns on which the result is no longer Accepted, not the number of
        // rejections.
        if (dialog.result() != QDialog::Accepted)
            ++rejectsLater;
    }
    EXPECT_EQ(rejectsLater, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogWidgetTest, ADirectCloseKeepsTheResultLastSet)
{
    // Showing does not reset the result and a plain close does not set one. So the second row gets
    // back the Accepted it set before the dialog was shown, and the first row the initial
    // Rejected.
    struct Case
    {
        bool setAccepted;
        int expected;
    } const cases[] = {{false, QDialog::Rejected}, {true, QDialog::Accepted}};
    for (Case const& c : cases) {
        SwatchDialog dialog(Qt::darkCyan);
        if (c.setAccepted)
            dialog.setResult(QDialog::Accepted);
        whileWaiting([&] { dialog.close(); });
        EXPECT_EQ(dialog.showDialog(-1), c.expected);
    }
}

TEST_F(DialogWidgetTest, ShowInMainWindowTakesTheNewIndents)
{
    SwatchDialog dialog(Qt::darkCyan);
    QRect placed;
    whileWaiting([&] {
        placed = dialog.geometry();
        dialog.accept();
    });
    // The indents come in the order right, left, top, bottom, and -1 leaves a side unset: this
    // dialog is held 10 from the left and 20 from the top, at its hinted size of 200 x 100.
    EXPECT_EQ(dialog.showInMainWindow(ui::common::DialogWidgetIndents(-1, 10, 20, -1), 0), QDialog::Accepted);
    EXPECT_EQ(placed, QRect(10, 20, 200, 100));
    EXPECT_EQ(dialog.dialogPosition().left, 10);
    EXPECT_EQ(dialog.dialogPosition().top, 20);
}

// At 72 DPI the margin of 20 points is 20 pixels.
TEST_F(DialogWidgetTest, ParentSizeChangedFitsTheDialogTwentyPointsShortOfTheParent)
{
    // Asks for half its width as height, so that a height that follows the width can be told from
    // the height of the size hint.
    class Wrapping : public SwatchDialog
    {
    public:
        using SwatchDialog::SwatchDialog;
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int width) const override { return width / 2; }
    };
    // The hint is 600 x 400 throughout. A parent of 500 x 300 leaves 480 x 280; with height for
    // width, 480 wide asks for 240. In the parent 900 high the height is still 240, not the hint's
    // 400. A parent of 1000 x 1000 limits nothing, and one of 1000 x 300 cuts only the height, to
    // 280.
    struct Case
    {
        QSize parent;
        bool heightForWidth;
        QSize expected;
    } const cases[] = {
        {{500, 300}, false, {480, 280}},   {{500, 300}, true, {480, 240}},   {{500, 900}, true, {480, 240}},
        {{1000, 1000}, false, {600, 400}}, {{1000, 300}, false, {600, 280}},
    };
    for (Case const& c : cases) {
        std::unique_ptr<SwatchDialog> dialog = c.heightForWidth
                                                   ? std::make_unique<Wrapping>(Qt::darkCyan, QSize(600, 400))
                                                   : std::make_unique<SwatchDialog>(Qt::darkCyan, QSize(600, 400));
        // Called directly on a dialog that is never shown, so no layout or window takes part in
        // the size.
        dialog->parentSizeChanged(c.parent);
        EXPECT_EQ(dialog->size(), c.expected) << c.parent.width() << "x" << c.parent.height();
    }
}

TEST_F(DialogWidgetTest, PressesTravelOnToTheHostOnlyWhileSkipping)
{
    class Host : public QWidget
    {
    public:
        int presses = 0;

    protected:
        // Runs only for presses that the dialog on top has ignored, since Qt then offers them to
        // the parent widget.
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    };
    Host host;
    host.resize(300, 200);
    // On the heap because the host, as its parent, deletes it.
    auto* const dialog = new DialogWidget(&host, false);
    dialog->setGeometry(10, 10, 100, 50);
    host.show();
    ASSERT_TRUE(dialog->isSkippingMouseClicks());
    QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(host.presses, 1);
    // From here the dialog keeps the press to itself, so the host's count stays at 1 after the
    // second click.
    dialog->setSkipUpMouseClicks(false);
    QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(host.presses, 1);
}

TEST_F(DialogWidgetTest, TheDialogIsFilledWithTheThemesLightBackgroundAndFollowsASwitch)
{
    ui::common::theme::ThemeManager* const themes = application->themeManager();
    ASSERT_NE(themes->currentTheme(), nullptr);
    DialogWidget dialog(nullptr, true);
    dialog.resize(120, 80);
    struct Case
    {
        char const* path;
        char const* picture;
    } const cases[] = {{":/themes/standard-day.json", "dialog_widget_day"},
                       {":/themes/standard-night.json", "dialog_widget_night"}};
    // The same dialog goes through both themes, so the second round shows that an existing dialog
    // is repainted, not just that a new one starts with the right colour.
    for (Case const& c : cases) {
        themes->load(QString::fromLatin1(c.path));
        QColor const expected = themes->currentTheme()->backgroundLight();
        // The repaint follows the switch one turn of the event loop later.
        QApplication::processEvents();
        QImage const image = picture(dialog);
        test_support::keepPicture(image, QString::fromLatin1(c.picture));
        // The middle of the 120 x 80 dialog, well away from the rounded corners.
        EXPECT_EQ(QColor(image.pixel(60, 40)).name(), expected.name()) << c.path;
    }
}

TEST_F(DialogWidgetTest, FlagsReadBackAsSet)
{
    DialogWidget dialog(nullptr, true, ui::common::DialogWidgetIndents(1, 2, 3, 4));
    EXPECT_TRUE(dialog.isRoundedCorners());
    // A window of its own rounds a standalone dialog; inside the main window the dialog clips itself.
    EXPECT_EQ(dialog.graphicsEffect() != nullptr, !standaloneDialogs());
    // The defaults: a new dialog is modal and may be dismissed.
    EXPECT_TRUE(dialog.isModal());
    EXPECT_FALSE(dialog.isMandatory());
    dialog.setModal(false);
    dialog.setMandatory(true);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(dialog.isMandatory());
    auto const indents = dialog.dialogPosition();
    EXPECT_EQ(std::make_tuple(indents.right, indents.left, indents.top, indents.bottom), std::make_tuple(1, 2, 3, 4));
    // Without rounded corners there is nothing to clip, so no effect is set whichever way dialogs
    // are hosted.
    EXPECT_EQ(DialogWidget(nullptr, false).graphicsEffect(), nullptr);
}

} // namespace

namespace {

// A dialog of a long word-wrapped text over a row of buttons, as most of the program's messages are.
class WrappedTextDialog : public ui::common::DialogWidget
{
public:
    explicit WrappedTextDialog(QString const& text) : DialogWidget(nullptr, true)
    {
        auto* const layout = new QVBoxLayout(this);
        label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        buttons =
            new ui::common::DialogButtons(this, ui::common::DialogButtons::Ok | ui::common::DialogButtons::Cancel);
        layout->addWidget(buttons);
    }

    // Both children belong to the dialog; the pointers are kept so that the test can measure them.
    QLabel* label;
    ui::common::DialogButtons* buttons;
};

// However its width comes about (its own size hint, a width it is held to, or a window narrower than it), the
// dialog is as tall as its wrapped text needs at that width, so that the text is whole and the buttons lie inside
// it, in a window of its own and inside the main window.
TEST_F(DialogWidgetTest, AWrappedTextSizesTheDialogSoThatItsButtonsStayInside)
{
    // Over 700 characters, far too long for one line, so the height needed depends on the width
    // given.
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("The stream could not start because the server refused the key. ");
    enum Limit
    {
        none,
        fixedWidth,
        maximumWidth,
    };
    struct Case
    {
        Limit limit;
        bool inMainWindow;
        int mainWindowWidth;
        char const* name;
    } const cases[] = {
        {none, false, 640, "own window"},
        {none, true, 640, "main window"},
        {fixedWidth, false, 640, "own window, fixed width"},
        {fixedWidth, true, 640, "main window, fixed width"},
        {maximumWidth, false, 640, "own window, maximum width"},
        {maximumWidth, true, 640, "main window, maximum width"},
        {none, true, 300, "main window narrower than the dialog"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The main window takes its width before the dialog opens, so the dialog is fitted to it
        // from the start; 300 is the row where the window is the limit.
        window->resize(c.mainWindowWidth, 480);
        QApplication::processEvents();
        WrappedTextDialog dialog(text);
        if (c.limit == fixedWidth)
            dialog.setFixedWidth(280);
        else if (c.limit == maximumWidth)
            dialog.setMaximumWidth(280);
        whileWaiting([&] {
            ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
            QApplication::processEvents();
            // The row is mapped into the dialog's coordinates; contains() fails if even its lowest
            // pixel line falls outside.
            QRect const row(dialog.buttons->mapTo(&dialog, QPoint(0, 0)), dialog.buttons->size());
            EXPECT_TRUE(dialog.rect().contains(row))
                << "buttons at " << row.y() << "+" << row.height() << " in a dialog " << dialog.height() << " high";
            EXPECT_GE(dialog.label->height(), dialog.label->heightForWidth(dialog.label->width()))
                << "the wrapped text is cut";
            // With a fixed or maximum width the limit is 280; otherwise it is the width of the
            // main window in that row.
            EXPECT_LE(dialog.width(), c.limit == none ? c.mainWindowWidth : 280);
            QString name = QStringLiteral("dialog_wrapped_%1").arg(QString::fromLatin1(c.name));
            // Runs of spaces and commas become one underscore: "own window, fixed width" gives
            // dialog_wrapped_own_window_fixed_width.
            test_support::keepPicture(picture(*dialog.window()), name.replace(QRegularExpression("[ ,]+"), "_"));
            dialog.accept();
        });
        EXPECT_EQ(c.inMainWindow ? dialog.showInMainWindow(-1) : dialog.showDialog(-1), QDialog::Accepted);
    }
}

// A rounded dialog whose top is a strip of its own that fills the corners, as a header does: the corners are cut
// for the children too.
class RoundedDialog : public ui::common::DialogWidget
{
public:
    explicit RoundedDialog(QColor const& strip) : DialogWidget(nullptr, true)
    {
        // A child paints after its parent and over it, so square corners of this strip would show
        // even if the dialog's own fill were rounded.
        auto* const top = new QWidget(this);
        QPalette palette = top->palette();
        palette.setColor(QPalette::Window, strip);
        top->setPalette(palette);
        top->setAutoFillBackground(true);
        top->setGeometry(0, 0, 240, 40);
    }

    QSize sizeHint() const override { return QSize(240, 140); }
};

bool standsApart(QColor const& pixel, QColor const& fill)
{
    // Differences are summed over the channels: 8 on each gives 24 and still counts as the fill, 9
    // on each gives 27 and stands apart. Translucency counts by itself, for a corner that is
    // see-through in a window of the dialog's own.
    int const distance = std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green()) +
                         std::abs(pixel.blue() - fill.blue());
    return pixel.alpha() < 255 || distance > 24;
}

// The four outermost corner pixels of a rounded dialog show what lies behind it, not the dialog's fill, in both
// themes and whichever host shows it; a little further in, the fill reaches the edge.
TEST_F(DialogWidgetTest, ARoundedDialogShowsRoundedCornersInEitherHostAndTheme)
{
    ui::common::theme::ThemeManager* const themes = application->themeManager();
    struct Theme
    {
        char const* path;
        char const* name;
    } const themeCases[] = {{":/themes/standard-night.json", "night"}, {":/themes/standard-day.json", "day"}};
    struct Host
    {
        bool inMainWindow;
        char const* name;
    } const hosts[] = {{false, "own_window"}, {true, "main_window"}};
    for (Theme const& theme : themeCases) {
        themes->load(QString::fromLatin1(theme.path));
        QApplication::processEvents();
        QColor const fill = themes->currentTheme()->backgroundLight();
        for (Host const& host : hosts) {
            SCOPED_TRACE(std::string(theme.name) + " " + host.name);
            // The strip has the same colour as the dialog's fill, so one colour serves for the
            // corners, the sides and the top edge.
            RoundedDialog dialog(fill);
            whileWaiting([&] {
                ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
                QApplication::processEvents();
                QWidget* window = dialog.window();
                // The whole host is grabbed, not the dialog alone, so that the corner pixels show
                // what really lies behind them.
                QImage const shot = picture(*window);
                test_support::keepPicture(
                    shot,
                    QStringLiteral("dialog_rounded_%1_%2").arg(QLatin1String(theme.name), QLatin1String(host.name)));
                // In the picture's own pixels: a screen scaled up gives it more of them.
                int const ratio = qRound(shot.devicePixelRatio());
                // At a ratio of 2 the 240 x 140 dialog covers 480 x 280 pixels of the picture, and
                // its offset in the window doubles too.
                QRect const placed(dialog.mapTo(window, QPoint(0, 0)) * ratio, dialog.size() * ratio);
                ASSERT_TRUE(shot.rect().contains(placed));
                QPoint const corners[] = {placed.topLeft(), placed.topRight(), placed.bottomLeft(),
                                          placed.bottomRight()};
                for (QPoint const& corner : corners)
                    EXPECT_TRUE(standsApart(shot.pixelColor(corner), fill))
                        << "corner " << corner.x() << "," << corner.y() << " "
                        << shot.pixelColor(corner).name(QColor::HexArgb).toStdString();
                EXPECT_EQ(shot.pixelColor(placed.center()).name().toStdString(), fill.name().toStdString());
                // One point in from the left edge at half height: rounding must touch the corners
                // only.
                EXPECT_EQ(shot.pixelColor(placed.left() + ratio, placed.center().y()).name().toStdString(),
                          fill.name().toStdString())
                    << "the sides stay straight";
                EXPECT_EQ(shot.pixelColor(placed.center().x(), placed.top() + ratio).name().toStdString(),
                          fill.name().toStdString())
                    << "the strip reaches the top edge";
                dialog.accept();
            });
            EXPECT_EQ(host.inMainWindow ? dialog.showInMainWindow(-1) : dialog.showDialog(-1), QDialog::Accepted);
        }
    }
}

} // namespace
