#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/menu/menu.h"
#include "ui/video/drop_menu.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// The start hides what the test entry names in VZ_TEST_HIDDEN_FEATURES before anything reads the build's hidden
// features.
VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

// With the effects panel hidden, an image or an effect file is never offered as an effect.
TEST(DropMenuEffectsHidden, NoEffectEntry)
{
    ui::common::initSvgIconRendererChacher();
    auto application = std::make_unique<ui::Application>();
    for (char const* url : {"file:///tmp/a.png", "file:///tmp/glow.vzv", "file:///tmp/pack.vzep"}) {
        QMimeData data;
        data.setUrls({QUrl(QString::fromLatin1(url))});
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        ui::video::DropMenu menu(&event, true, test_support::uiServices().hiddenFeatures);
        QStringList entries;
        for (QAction* const action : menu.menu()->qMenu()->actions())
            entries << action->text();
        EXPECT_EQ(entries, (QStringList{"Add to selected layer", "Create new layer"})) << url;
    }
    application.reset();
    ui::common::deinitSvgIconRendererChacher();
}

} // namespace
