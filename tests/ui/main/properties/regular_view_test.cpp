#include "libcore/audio/microphone/microphone.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/views_fixture.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/controls/plain_text.h"
#include "ui/main/properties_widget_regular.h"
#include "ui/main/tools_widget.h"
#include "ui/tools/audio/device_settings.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/tools/draw/text_widget.h"
#include "ui/tools/titles/lower_third_widget.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <QPointer>
#include <algorithm>
#include <functional>

VZ_USE_TEST_MAIN(properties_widgets);

namespace regular_view_test {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using ui::controls::FloatingWidget;
using ui::main::PropertiesWidgetRegular;

// The regular view as the scenes page holds it: in a column 300 points wide along the host's right edge.
class RegularProperties : public views_fixture::PropertiesViews
{
protected:
    void makeView()
    {
        host->resize(1067, 600);
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        view = new PropertiesWidgetRegular(engine->core(), ui::app(), content);
        view->setFixedWidth(300);
        column->addWidget(view, 0, Qt::AlignRight);
        showHost();
        flushDeletes();
    }

    ui::main::ToolsWidget* tools() const { return view->findChild<ui::main::ToolsWidget*>(); }

    // The panel in place of the tools list; null while the list shows.
    QWidget* panelInPlace() const
    {
        for (QWidget* const child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !qobject_cast<ui::main::ToolsWidget*>(child))
                return child;
        return nullptr;
    }

    // The title the panel shows.
    QString panelTitle() const
    {
        QWidget* const panel = panelInPlace();
        if (!panel)
            return QString();
        if (panel->objectName() == QStringLiteral("effectsMainWidget"))
            return QStringLiteral("Effects");
        char const* const titleName = qobject_cast<ui::tools::audio::DeviceSettings*>(panel) ? "microphoneTitle"
                                      : qobject_cast<ui::tools::draw::TextWidget*>(panel)    ? "textTitle"
                                      : qobject_cast<ui::tools::draw::DrawWidget*>(panel)    ? "drawTitle"
                                      : qobject_cast<ui::tools::clock::TimeView*>(panel)     ? "timeTitle"
                                      : qobject_cast<ui::tools::lower_third::LowerThirdWidget*>(panel)
                                          ? "titlesTitle"
                                          : "audioPlaylistTitle";
        auto* const title = panel->findChild<ui::controls::PlainText*>(QLatin1String(titleName));
        return title ? title->text() : QString();
    }

    // The panels in place, shown or not: one at most once the one before is gone.
    int panelsInPlace() const
    {
        int panels = 0;
        for (QWidget* const child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->objectName() == QStringLiteral("audioPlaylistSettings") ||
                child->objectName() == QStringLiteral("effectsMainWidget") ||
                qobject_cast<ui::tools::audio::DeviceSettings*>(child) ||
                qobject_cast<ui::tools::draw::TextWidget*>(child) ||
                qobject_cast<ui::tools::draw::DrawWidget*>(child) || qobject_cast<ui::tools::clock::TimeView*>(child) ||
                qobject_cast<ui::tools::lower_third::LowerThirdWidget*>(child))
                ++panels;
        return panels;
    }

    PropertiesWidgetRegular* view = nullptr;
};

// The tools list holds, top to bottom, the layer's settings, its video playlist, its colour adjustment and its
// virtual background, and a filler down to the bottom.
TEST_F(RegularProperties, ShowsTheToolsListOfTheLayerFirst)
{
    engine->controller()->selectLayer(layer());
    makeView();
    ASSERT_NE(tools(), nullptr);
    EXPECT_TRUE(tools()->isVisible());
    EXPECT_EQ(panelInPlace(), nullptr);
    EXPECT_EQ(tools()->geometry(), view->rect()) << "the list fills the view";

    std::vector<std::pair<int, QString>> const shown = views_fixture::toolPanels(tools());
    QStringList titles;
    for (auto const& [y, title] : shown)
        titles << title;
    EXPECT_EQ(titles, (QStringList{"Layer Settings", "Playlist", "Color Adjustment", "Replace Background"}));
    auto* const filler = tools()->findChild<QWidget*>(QStringLiteral("toolsListFiller"));
    ASSERT_NE(filler, nullptr);
    EXPECT_GT(filler->mapTo(tools(), QPoint()).y(), shown.back().first);
}

// The ground under the tools is the theme's light background, in the theme switched to as well.
TEST_F(RegularProperties, TheToolsListsFillerFollowsTheTheme)
{
    makeView();
    // Tall enough for every tool and some ground below them.
    host->resize(1067, 960);
    flushDeletes();
    auto* const filler = tools()->findChild<QWidget*>(QStringLiteral("toolsListFiller"));
    ASSERT_NE(filler, nullptr);
    ASSERT_GT(filler->height(), 2);
    for (bool const night : {true, false}) {
        useTheme(night);
        QImage const picture = filler->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.rect().center()),
                  application->themeManager()->currentTheme()->backgroundLight())
            << night;
    }
}

TEST_F(RegularProperties, ObjectsAndSoundSourcesReplaceTheToolsListInPlace)
{
    makeView();
    auto const microphone = QSharedPointer<core::audio::microphone::Microphone>::create(
        std::make_shared<core::media::microphones::Microphone>(QStringLiteral("Desk"), QStringLiteral("Desk")));
    struct Case
    {
        char const* title;
        std::function<void()> select;
    };
    std::vector<Case> const cases = {
        {"Draw", [&] { engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Draw)); }},
        {"Text", [&] { engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text)); }},
        {"Time", [&] { engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time)); }},
        {"Effects", [&] { engine->controller()->selectObject(engine->addObject(IObjectItem::Type::EffectStack)); }},
        {"Titles", [&] { engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Title)); }},
        {"Desk Settings", [&] { engine->controller()->selectAudioSource(microphone); }},
        {"Audio Playlist",
         [&] { engine->controller()->selectAudioSource(engine->core()->engine()->audioCore()->player()); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        c.select();
        flushDeletes();
        EXPECT_EQ(panelTitle(), QString::fromUtf8(c.title));
        EXPECT_FALSE(tools()->isVisible());
        EXPECT_EQ(panelInPlace()->geometry(), view->rect());
        EXPECT_EQ(panelsInPlace(), 1) << "the panel before is gone";
        EXPECT_TRUE(shownToolWindows().empty());
    }

    // Back to the layer: the panel goes and the list is there again.
    engine->controller()->selectLayer(layer());
    flushDeletes();
    EXPECT_EQ(panelInPlace(), nullptr);
    EXPECT_TRUE(tools()->isVisible());
    EXPECT_EQ(panelsInPlace(), 0);
}

// The background panel floats over the host's middle, its right edge 302 points left of the host's right edge;
// the panel in place and the list stay as they are.
TEST_F(RegularProperties, TheVirtualBackgroundFloatsOverTheMainWindowsMiddle)
{
    makeView();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    engine->controller()->selectObject(text);
    flushDeletes();
    ASSERT_EQ(panelTitle(), QStringLiteral("Text"));

    view->showVirtualBackgroundSettings();
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::BackgroundTool);
    flushDeletes();
    QPointer<FloatingWidget> const window = theToolWindow();
    ASSERT_TRUE(window);
    QTest::qWaitForWindowExposed(window);
    QApplication::processEvents();
    QRect const panel = contentRect(window);
    QRect const main = host->geometry();
    EXPECT_EQ(panel.right(), main.right() - 302);
    // Centred on the main window's middle, as far as the screen's tool window area lets it: the panel is taller
    // than the main window here.
    QRect const area = ui::main::toolWindowArea(window->screen()->availableGeometry());
    EXPECT_EQ(panel.top(), std::max(main.top() + main.height() / 2 - panel.height() / 2, area.top()));
    EXPECT_EQ(views_fixture::replaceBackgroundTitle(window->content()), QStringLiteral("Replace Background"));
    EXPECT_EQ(panelTitle(), QStringLiteral("Text")) << "the panel in place stays";

    // Placing a text ends the background tool: its window goes, and with the tool back at the layer's settings
    // the list takes the panel's place.
    engine->mouse()->setMouseMode(core::video::mouse::Mode::PlacingText);
    flushDeletes();
    EXPECT_FALSE(window);
    EXPECT_EQ(panelInPlace(), nullptr);
    EXPECT_TRUE(tools()->isVisible());
    engine->mouse()->setMouseMode(core::video::mouse::Mode::Normal);
}

// Nothing to edit any more (a text is being placed) leaves the panel in place: what the user worked on stays in
// view until another selection replaces it.
TEST_F(RegularProperties, NothingSelectedKeepsThePanelInPlace)
{
    makeView();
    engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time));
    flushDeletes();
    ASSERT_EQ(panelTitle(), QStringLiteral("Time"));
    engine->mouse()->setMouseMode(core::video::mouse::Mode::PlacingText);
    flushDeletes();
    EXPECT_EQ(panelTitle(), QStringLiteral("Time"));
    EXPECT_FALSE(tools()->isVisible());
    engine->mouse()->setMouseMode(core::video::mouse::Mode::Normal);
}

TEST_F(RegularProperties, TheBackgroundPanelsCloseButtonGoesBackToTheLayerSettings)
{
    makeView();
    engine->controller()->selectLayer(layer());
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    FloatingWidget* const window = theToolWindow();
    ASSERT_NE(window, nullptr);
    QWidget* const close = views_fixture::replaceBackgroundCloseButton(window->content());
    ASSERT_NE(close, nullptr);
    test_support::pointerClick(close);
    flushDeletes();
    EXPECT_TRUE(toolWindows().empty());
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::LayerSettings);
    EXPECT_TRUE(tools()->isVisible());
}

} // namespace regular_view_test
