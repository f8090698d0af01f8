/*
 * Checks which entries a drop menu offers for given URLs, and that a menu made without an event
 * stays silent. A helper builds a drop event around the URLs, reads the entry texts straight from
 * the menu and returns them as a list, which a table of cases compares with the expected one. The
 * fixture keeps an application alive around each test, because the menus are built from widgets.
 */
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/menu/menu.h"
#include "ui/video/drop_menu.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// The entries a drop of these URLs gets; "single" when the only choice is reported at once without a menu.
QStringList entriesFor(QStringList const& urls, bool layerUnderDrop)
{
    QMimeData data;
    QList<QUrl> list;
    for (QString const& url : urls)
        list << QUrl(url);
    data.setUrls(list);
    // The event keeps only a pointer to the data, so the data is declared first and outlives both
    // the event and the menu.
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    ui::video::DropMenu menu(&event, layerUnderDrop, test_support::uiServices().hiddenFeatures);
    std::vector<QDropEvent*> newLayer;
    QObject::connect(&menu, &ui::video::DropMenu::newLayerMenuPicked, [&](QDropEvent* e) { newLayer.push_back(e); });
    QStringList entries;
    for (QAction* const action : menu.menu()->qMenu()->actions())
        entries << action->text();
    // Only a lone entry goes through exec(); longer lists are read without opening anything. A
    // movie with no layer under it gives {"Create new layer"}, the signal must carry this very
    // event once, and the result becomes {"Create new layer", "single"}.
    if (entries == QStringList{"Create new layer"}) {
        menu.exec(QPoint(0, 0));
        EXPECT_EQ(newLayer, std::vector<QDropEvent*>{&event}) << "the only choice is taken at once";
        entries << QStringLiteral("single");
    }
    return entries;
}

class DropMenuChoices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }
    void TearDown() override
    {
        // Reset by hand: left to the fixture's destructor, the application would go only after the
        // renderer's deinit below.
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }
    std::unique_ptr<ui::Application> application;
};

// The entries follow the layer under the drop and the kinds of the local files; suffixes compare without case and
// addresses that are not local never offer effects.
TEST_F(DropMenuChoices, EntriesFollowTheLayerAndTheFiles)
{
    struct Case
    {
        QStringList urls;
        bool layer;
        QStringList entries;
    };
    QStringList const both{"Add to selected layer", "Create new layer"};
    QStringList const all{"Add to selected layer", "Create new layer", "Drop as effect"};
    // One effect file among several is enough: clip.mp4 alone gets two entries, with glow.vzv
    // beside it three.
    Case const cases[] = {
        {{"file:///tmp/a.png"}, true, all},
        {{"file:///tmp/A.PNG"}, true, all},
        {{"file:///tmp/pack.VZEP"}, true, all},
        {{"file:///tmp/clip.mp4", "file:///tmp/glow.vzv"}, true, all},
        {{"file:///tmp/clip.mp4"}, true, both},
        {{"http://example.com/a.png"}, true, both},
        {{"file:///tmp/a.png"}, false, {"Create new layer", "Drop as effect"}},
        {{"file:///tmp/clip.mp4"}, false, {"Create new layer", "single"}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(entriesFor(c.urls, c.layer), c.entries) << c.urls.join(' ').toStdString() << " " << c.layer;
}

// Without an event there is no menu, and nothing is ever reported.
TEST_F(DropMenuChoices, NoEventNoMenu)
{
    ui::video::DropMenu menu(nullptr, true, test_support::uiServices().hiddenFeatures);
    EXPECT_EQ(menu.menu(), nullptr);
    int reports = 0;
    QObject::connect(&menu, &ui::video::DropMenu::newLayerMenuPicked, [&] { ++reports; });
    QObject::connect(&menu, &ui::video::DropMenu::selectedLayerMenuPicked, [&] { ++reports; });
    QObject::connect(&menu, &ui::video::DropMenu::effectMenuPicked, [&] { ++reports; });
    menu.exec(QPoint(0, 0));
    // With no entries to trigger, the handlers are called directly; each must stay silent without
    // an event.
    menu.selectedLayerMenu();
    menu.newLayerMenu();
    menu.effectMenu();
    EXPECT_EQ(reports, 0);
}

} // namespace
