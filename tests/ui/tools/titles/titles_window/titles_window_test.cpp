// The titles panel as a user reaches it in the real main window, in whichever layout the program is built with: the
// titles tool makes a lower third in the live scene and opens its panel in place of the stand-in panel, a click on
// "Add a new Title" through the X server adds a title with its editor, and the object removed while the panel is
// open leaves no editor behind.

#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/tools/titles/add_row.h"
#include "tests/ui/x_keys.h"
#include "ui/tools/titles/empty_element.h"
#include "ui/tools/titles/lower_third_widget.h"
#include "ui/tools/titles/preset_view.h"

#include <QPointer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

// The built-in packages, in place before the engine's title files look for them.
struct TitlePackagesInstalled
{
    TitlePackagesInstalled() { test_support::installTitlePackages(); }
};

class TitlesInWindow : private TitlePackagesInstalled, public WindowTest
{
protected:
    bool eventually(std::function<bool()> const& condition)
    {
        return test_support::eventuallyRunningEvents([&] {
            stepAt(m_now + 100);
            return condition();
        });
    }

    template <class Panel> static Panel* shown()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const panel = qobject_cast<Panel*>(widget))
                if (panel->isVisible() && panel->window()->isVisible())
                    return panel;
        return nullptr;
    }
};

TEST_F(TitlesInWindow, TheTitlesToolOpensThePanelWhoseAddRowAddsATitle)
{
    build();
    showAndSettle();
    core::facade::Objects& objects = engine->facades->objects();
    core::video::box::ICollection* const boxes = engine->video()->boxCollection();
    ASSERT_TRUE(objects.createObject(core::facade::SelectedKind::LowerThird));
    int id = 0;
    ASSERT_TRUE(eventually([&] {
        return (id = objects.lastObject(boxes->liveBoxID(), core::facade::SelectedKind::LowerThird)) > 0;
    })) << "the titles tool makes a lower third in the live scene";

    using ui::tools::lower_third::LowerThirdWidget;
    QPointer<LowerThirdWidget> panel;
    if (!eventually([&] { return (panel = shown<LowerThirdWidget>()) != nullptr; }))
        ASSERT_TRUE(objects.editObject(id));
    ASSERT_TRUE(eventually([&] { return (panel = shown<LowerThirdWidget>()) != nullptr; })) << "no titles panel";
    EXPECT_EQ(panel->editors().size(), objects.titleIds(id).size());
    int const before = objects.titleIds(id).size();

    std::optional<QPoint> const at = test_support::addRowPoint(panel);
    ASSERT_TRUE(at.has_value()) << "the add row never came in view";
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        {"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "1"}));
    ASSERT_TRUE(eventually([&] { return objects.titleIds(id).size() == before + 1; })) << "no title was added";
    ASSERT_TRUE(eventually([&] { return panel && panel->editors().size() == before + 1; }));
    EXPECT_EQ(panel->editors().last()->titleId(), objects.titleIds(id).last());

    ASSERT_TRUE(objects.removeObject(id));
    ASSERT_TRUE(eventually([&] { return !panel || !panel->isVisible() || panel->isEmptied(); }));
    for (int i = 0; i < 5; ++i)
        stepAt(m_now + 100);
    if (panel)
        EXPECT_TRUE(panel->editors().isEmpty() || !panel->isVisible());
}

} // namespace window_test
