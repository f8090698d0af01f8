#include "core/facade/objects.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/tools/frames/frames_fixture.h"
#include "ui/tools/box_objects_widget.h"

VZ_USE_TEST_MAIN(interface_application);

namespace tool_frames_test {

using core::facade::SelectedKind;
using ui::tools::BoxObjectsWidget;

// The host of the selected overlay object's tool on a real engine root: objects made and selected through the
// Objects facade, tools registered with the factory by the test.
class BoxObjectsTest : public ToolFramesTest
{
protected:
    void TearDown() override
    {
        host.reset();
        settle();
        ToolFramesTest::TearDown();
    }

    test_support::FacadedRoot engine;
    ToolMakers makers;
    std::unique_ptr<BoxObjectsWidget> host;
};

// Each kind of overlay object asks for its tool, the effect stack for the no-tool value; the widget shown before goes
// once the event loop has it back, and a selection that is no object leaves the host empty without asking.
TEST_F(BoxObjectsTest, EachSelectedObjectAsksTheFactoryForItsToolAndShowsIt)
{
    struct Case
    {
        SelectedKind kind;
        WidgetId tool;
    };
    Case const cases[] = {
        {SelectedKind::Text, WidgetId::textTool},    {SelectedKind::Drawing, WidgetId::drawTool},
        {SelectedKind::Time, WidgetId::timeTool},    {SelectedKind::LowerThird, WidgetId::titleTool},
        {SelectedKind::Effects, WidgetId::noWidget},
    };
    for (Case const& c : cases)
        makers.add(c.tool, QColor(0x15, 0x65, 0xc0));
    host = std::make_unique<BoxObjectsWidget>(&engine.facades);
    host->resize(300, 200);
    showTopLevel(host.get());
    settle();
    EXPECT_TRUE(makers.order.empty()) << "nothing is asked for at construction";
    EXPECT_EQ(host->toolWidget(), nullptr);

    core::facade::Objects& objects = engine.facades.objects();
    QPointer<QWidget> before;
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_TRUE(objects.createObject(c.kind));
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return !makers.order.empty() && makers.order.back() == c.tool && host->toolWidget(); }));
        settle();
        EXPECT_EQ(makers.order.back(), c.tool);
        QWidget* const shown = host->toolWidget();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->parentWidget(), host.get());
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(before) << "the widget of the object before is gone";
        before = shown;
    }

    std::size_t const asked = makers.order.size();
    objects.selectActiveLayer();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return host->toolWidget() == nullptr; }));
    settle();
    EXPECT_FALSE(before);
    EXPECT_EQ(makers.order.size(), asked) << "a layer has no tool to ask for";
}

// Without facades the host shows nothing and follows nothing.
TEST_F(BoxObjectsTest, WithoutFacadesTheHostStaysEmpty)
{
    makers.add(WidgetId::textTool, Qt::red);
    host = std::make_unique<BoxObjectsWidget>(nullptr);
    ASSERT_TRUE(engine.facades.objects().createObject(SelectedKind::Text));
    settle();
    EXPECT_EQ(host->toolWidget(), nullptr);
    EXPECT_TRUE(makers.order.empty());
}

} // namespace tool_frames_test
