#include "libcore/audio/microphone/microphone.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/views_fixture.h"
#include "ui/application.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/switcher.h"
#include "ui/main/main_window.h"
#include "ui/main/properties_widget_lite.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/tools/draw/text_widget.h"
#include "ui/tools/titles/lower_third_widget.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTranslator>

VZ_TEST_MAIN(properties_widgets)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace lite_view_test {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using ui::controls::FloatingWidget;
using ui::main::PropertiesWidgetLite;

class LiteProperties : public views_fixture::PropertiesViews
{
protected:
    void makeView()
    {
        lite = new PropertiesWidgetLite(engine->core(), ui::app(), content);
        flushDeletes();
    }

    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        test_support::pointerClick(widget);
        QApplication::processEvents();
    }

    // The rectangle the window's content must take beside the host.
    QRect expectedPlace(FloatingWidget* window) const
    {
        QSize const size = contentRect(window).size();
        return ui::main::calculateGeometryForTool(size, host->geometry(), ui::main::getScreenGeometry(content));
    }

    PropertiesWidgetLite* lite = nullptr;
};

// Each object with a panel of its own opens it in a framed window beside the host, 300 points wide, titled for
// the object, at the place calculateGeometryForTool gives; the panels that need it have their minimum height.
TEST_F(LiteProperties, EachObjectOpensItsPanelInAFramedToolWindowBesideTheMainWindow)
{
    showHost();
    makeView();
    EXPECT_TRUE(shownToolWindows().empty()) << "the layer needs no window";

    struct Case
    {
        IObjectItem::Type type;
        char const* title;
        bool enableSwitch;
        int minimumHeight;
    };
    std::vector<Case> const cases = {
        {IObjectItem::Type::Draw, "Draw & Blur", true, 0},
        {IObjectItem::Type::Text, "Text", true, 389},
        {IObjectItem::Type::Time, "Time", false, 580},
        {IObjectItem::Type::Title, "Titles", false, 545},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        auto const object = engine->addObject(c.type);
        ASSERT_TRUE(object);
        engine->controller()->selectObject(object);
        flushDeletes();

        FloatingWidget* const window = theToolWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(toolWindows().size(), 1u) << "the window before is gone";
        ui::tools::WindowToolFrame* const frame = frameOf(window);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(frame->hasEnableSwitch(), c.enableSwitch);
        EXPECT_EQ(frame->width(), 300);
        if (c.type == IObjectItem::Type::Text) {
            EXPECT_TRUE(qobject_cast<ui::tools::draw::TextWidget*>(panelOf(window))) << "the text's own panel";
        } else if (c.type == IObjectItem::Type::Draw) {
            EXPECT_TRUE(qobject_cast<ui::tools::draw::DrawWidget*>(panelOf(window))) << "the drawing's own panel";
        } else if (c.type == IObjectItem::Type::Time) {
            auto* const time = qobject_cast<ui::tools::clock::TimeView*>(panelOf(window));
            ASSERT_NE(time, nullptr) << "the time panel itself";
            auto* const title = time->findChild<ui::controls::PlainText*>(QStringLiteral("timeTitle"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        } else if (c.type == IObjectItem::Type::Title) {
            auto* const titles = qobject_cast<ui::tools::lower_third::LowerThirdWidget*>(panelOf(window));
            ASSERT_NE(titles, nullptr) << "the titles panel itself";
            auto* const title = titles->findChild<ui::controls::PlainText*>(QStringLiteral("titlesTitle"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        }
        EXPECT_GE(panelOf(window)->height(), c.minimumHeight);
        EXPECT_EQ(contentRect(window), expectedPlace(window));
        EXPECT_EQ(contentRect(window).top(), host->geometry().top() + 102);
        EXPECT_EQ(contentRect(window).right(), host->geometry().left() + 24) << "over the host's left edge";
    }
}

// The window's place follows the room on the screen: with the host at the screen's left edge it opens on the
// host's right, overlapping it by 24 points.
TEST_F(LiteProperties, WithTheMainWindowAtTheScreensLeftEdgeTheWindowOpensOnItsRight)
{
    host->move(ui::main::getScreenGeometry(host.get()).topLeft());
    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text));
    FloatingWidget* const window = theToolWindow();
    ASSERT_NE(window, nullptr);
    QTest::qWaitForWindowExposed(window);
    QApplication::processEvents();
    EXPECT_EQ(contentRect(window).left(), host->geometry().right() - 24);
    EXPECT_EQ(contentRect(window).top(), host->geometry().top() + 102);
}

// With a main window, that is the window the tool windows go beside, wherever the view itself lives.
TEST_F(LiteProperties, TheToolWindowGoesBesideTheMainWindow)
{
    std::unique_ptr<ui::main::MainWindow> const main = ui::main::MainWindow::createDialogHost();
    ui::app()->setWindow(main.get());
    main->setGeometry(QRect(640, 80, 555, 710));
    main->show();
    QTest::qWaitForWindowExposed(main->windowWidget());
    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Draw));
    FloatingWidget* const window = theToolWindow();
    ASSERT_NE(window, nullptr);
    QRect const mainRect = main->geometry();
    EXPECT_EQ(contentRect(window).right(), mainRect.left() + 24);
    EXPECT_EQ(contentRect(window).top(), mainRect.top() + 102);
    delete lite;
    lite = nullptr;
    ui::app()->setWindow(nullptr);
}

// Placed low on the screen, a tall tool window is pulled up into it once it has its size, 16 points from the
// bottom of the available area; across, it stays where it was placed.
TEST_F(LiteProperties, ATallToolWindowKeepsInsideTheScreenVertically)
{
    QRect const screen = ui::main::getScreenGeometry(host.get());
    host->move(400, screen.bottom() - 600);
    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time));
    FloatingWidget* const window = theToolWindow();
    ASSERT_NE(window, nullptr);
    QTest::qWaitForWindowExposed(window);
    int const left = window->x();
    ASSERT_GT(host->geometry().top() + 102 + contentRect(window).height(), screen.bottom()) << "placed past it";
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(window->geometry().bottom(), screen.bottom() - 16);
    EXPECT_EQ(window->x(), left);
}

// The frame's title follows the language: the content widget calls retranslateUI once the translator changed.
TEST_F(LiteProperties, TheTitleIsTranslatedAgainOnALanguageChange)
{
    class German : public QTranslator
    {
    public:
        QString translate(char const* context, char const* source, char const*, int) const override
        {
            if (QByteArray(context) == "LowerThirdTab" && QByteArray(source) == "Titles")
                return QStringLiteral("Bauchbinden");
            return QString();
        }
        bool isEmpty() const override { return false; }
    };

    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Title));
    ui::tools::WindowToolFrame* const frame = frameOf(theToolWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->title(), QStringLiteral("Titles"));
    German german;
    QCoreApplication::installTranslator(&german);
    lite->retranslateUI();
    EXPECT_EQ(frame->title(), QStringLiteral("Bauchbinden"));
    QCoreApplication::removeTranslator(&german);
    lite->retranslateUI();
    EXPECT_EQ(frame->title(), QStringLiteral("Titles"));
}

TEST_F(LiteProperties, TheTextPanelShowsItsTextAndTheSwitchShowsOrHidesIt)
{
    showHost();
    makeView();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    text->setVisible(false);
    engine->controller()->selectObject(text);
    EXPECT_TRUE(text->isVisible()) << "a text being edited is shown";

    ui::tools::WindowToolFrame* const frame = frameOf(theToolWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->enabledState());
    auto* const toggle = frame->findChild<ui::controls::Switcher*>(QStringLiteral("toolFrameEnableSwitch"));
    click(toggle);
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(frame->enabledState());
    click(toggle);
    EXPECT_TRUE(text->isVisible());
}

// A text already selected before the view is made gets its panel with the view, and is shown as well, although
// the presenter that shows it is still being made then.
TEST_F(LiteProperties, AHiddenTextSelectedBeforeTheViewIsMadeIsShownWithItsPanel)
{
    showHost();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    engine->controller()->selectObject(text);
    text->setVisible(false);
    makeView();
    ASSERT_NE(theToolWindow(), nullptr);
    EXPECT_TRUE(text->isVisible());
}

TEST_F(LiteProperties, EffectsAndSoundSourcesLeaveTheWindowThatIsOpen)
{
    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time));
    QPointer<FloatingWidget> const window = theToolWindow();
    ASSERT_TRUE(window);
    QRect const place = window->geometry();

    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::EffectStack));
    auto const microphone = QSharedPointer<core::audio::microphone::Microphone>::create(
        std::make_shared<core::media::microphones::Microphone>(QStringLiteral("Desk"), QStringLiteral("Desk")));
    engine->controller()->selectAudioSource(microphone);
    engine->controller()->selectAudioSource(engine->core()->engine()->audioCore()->player());
    flushDeletes();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), place);
    EXPECT_EQ(frameOf(window)->title(), QStringLiteral("Time"));
}

TEST_F(LiteProperties, TheLayerOrNothingSelectedClosesAndDeletesTheWindow)
{
    showHost();
    makeView();
    for (bool const byLayer : {true, false}) {
        SCOPED_TRACE(byLayer ? "a layer" : "text creation");
        engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text));
        QPointer<FloatingWidget> const window = theToolWindow();
        ASSERT_TRUE(window);
        if (byLayer)
            engine->controller()->selectLayer(layer());
        else
            engine->mouse()->setMouseMode(core::video::mouse::Mode::PlacingText);
        EXPECT_FALSE(window->isVisible()) << "out of sight at once";
        flushDeletes();
        EXPECT_FALSE(window) << "and deleted once the event is over";
        EXPECT_TRUE(toolWindows().empty());
        engine->mouse()->setMouseMode(core::video::mouse::Mode::Normal);
    }
}

TEST_F(LiteProperties, TheFramesCloseButtonGoesBackToTheLayer)
{
    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Draw));
    ui::tools::WindowToolFrame* const frame = frameOf(theToolWindow());
    ASSERT_NE(frame, nullptr);
    click(frame->findChild<QWidget*>(QStringLiteral("toolFrameCloseButton")));
    flushDeletes();
    EXPECT_TRUE(toolWindows().empty());
    EXPECT_EQ(engine->controller()->selectedObject(), nullptr);
    EXPECT_EQ(engine->controller()->selectedLayer(), layer());
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::LayerSettings);
}

// The background panel floats without a frame; asked for again while it is open it stays as it is, and after the
// layer's settings it is built anew.
TEST_F(LiteProperties, TheVirtualBackgroundOpensUnframedOnceAndAgainAfterTheLayer)
{
    showHost();
    engine->controller()->selectLayer(layer());
    makeView();
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    QPointer<FloatingWidget> const first = theToolWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(frameOf(first), nullptr);
    EXPECT_EQ(views_fixture::replaceBackgroundTitle(first->content()), QStringLiteral("Replace Background"));
    EXPECT_EQ(contentRect(first), expectedPlace(first));

    // Told again of the tool (the engine repeats itself where a selection changed nothing).
    emit engine->tools()->selectedToolChanged();
    flushDeletes();
    EXPECT_TRUE(first);
    EXPECT_EQ(shownToolWindows(), std::vector<FloatingWidget*>{first.data()});

    engine->tools()->selectTool(IToolSelection::LayerSettings);
    flushDeletes();
    EXPECT_FALSE(first);
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    FloatingWidget* const second = theToolWindow();
    ASSERT_NE(second, nullptr);

    // Its own close button ends the tool.
    click(views_fixture::replaceBackgroundCloseButton(second->content()));
    flushDeletes();
    EXPECT_TRUE(toolWindows().empty());
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::LayerSettings);
}

// The lite content widget closes the window as it hides and shows it again as it is shown; the window and its
// panel are the same ones afterwards, at the same place. Without a window both do nothing.
TEST_F(LiteProperties, TheWindowIsClosedAndRestoredWithTheMainWindow)
{
    showHost();
    makeView();
    lite->closeFloatingWidget();
    lite->restoreFloatingWidget();
    EXPECT_TRUE(toolWindows().empty());

    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time));
    QPointer<FloatingWidget> const window = theToolWindow();
    ASSERT_TRUE(window);
    QPointer<QWidget> const panel = panelOf(window);
    QRect const place = window->geometry();

    host->hide();
    lite->closeFloatingWidget();
    flushDeletes();
    ASSERT_TRUE(window);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(window->isVisible());

    showHost();
    lite->restoreFloatingWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->geometry(), place);
    EXPECT_EQ(panelOf(window), panel.data());
    EXPECT_EQ(frameOf(window)->title(), QStringLiteral("Time"));
}

// A selection made while the main window is hidden (through the remote control, say) opens no window on its own:
// it shows once the main window is back.
TEST_F(LiteProperties, ASelectionWhileTheMainWindowIsHiddenWaitsForItsReturn)
{
    showHost();
    makeView();
    host->hide();
    lite->closeFloatingWidget();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text));
    flushDeletes();
    ASSERT_EQ(toolWindows().size(), 1u);
    EXPECT_TRUE(shownToolWindows().empty());

    showHost();
    lite->restoreFloatingWidget();
    FloatingWidget* const window = theToolWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frameOf(window)->title(), QStringLiteral("Text"));
    EXPECT_EQ(contentRect(window), expectedPlace(window));
}

TEST_F(LiteProperties, TheWindowGoesWithTheView)
{
    showHost();
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text));
    QPointer<FloatingWidget> const window = theToolWindow();
    ASSERT_TRUE(window);
    delete lite;
    lite = nullptr;
    EXPECT_FALSE(window);
    // Nothing reacts to the selection any more.
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time));
    flushDeletes();
    EXPECT_TRUE(toolWindows().empty());
}

} // namespace lite_view_test
