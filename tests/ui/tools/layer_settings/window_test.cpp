// The panel where the program shows it: the tools column of the main window's regular layout, for the layer opened
// for editing. Its Crop button opens the source properties dialog over the window, and its back button ends the
// editing.

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/layer_settings/layer_settings_fixture.h"
#include "ui/dialogs/source_properties_dialog.h"
#include "ui/main/main_window.h"

#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LayerSettingsWindow : public layer_settings_fixture::LayerSettingsTest
{
protected:
    void TearDown() override
    {
        window.reset();
        settle();
        LayerSettingsTest::TearDown();
    }

    // The window's own panel, once it shows.
    ui::tools::layer_settings::LayerSettings* shownPanel() const
    {
        for (auto* const found : window->windowWidget()->findChildren<ui::tools::layer_settings::LayerSettings*>())
            if (found->isVisible())
                return found;
        return nullptr;
    }

    std::unique_ptr<ui::main::MainWindow> window;
};

TEST_F(LayerSettingsWindow, TheToolsColumnShowsThePanelOfTheEditedLayer)
{
    // The test's own panel goes: the window's is the one used here.
    panel.reset();
    window = std::make_unique<ui::main::MainWindow>(core(), services());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));
    settle(100);
    ASSERT_TRUE(layers().editLayer(layerId));
    ui::tools::layer_settings::LayerSettings* shown = nullptr;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return (shown = shownPanel()) != nullptr; }))
        << "the window shows no layer settings";
    auto* const width = shown->findChild<ui::controls::NumberEdit*>(QStringLiteral("layerSettingsW"));
    ASSERT_NE(width, nullptr);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return width->value() == 640; })) << width->value();
    settle(300);
    test_support::keepWidgetPicture(*window->windowWidget(), QStringLiteral("window_layer_settings"));

    // The dialog runs its own loop: it is looked for, and closed, from a timer.
    auto* const crop = shown->findChild<ui::controls::FlatButton*>(QStringLiteral("layerSettingsCrop"));
    ASSERT_NE(crop, nullptr);
    ASSERT_TRUE(crop->isVisible());
    int dialogLayer = 0;
    int stateWhileOpen = -1;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* const widget : QApplication::allWidgets()) {
            auto* const dialog = qobject_cast<ui::dialogs::SourcePropertiesDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            watch.stop();
            dialogLayer = dialog->layerId();
            stateWhileOpen = crop->activatedStateId();
            test_support::keepWidgetPicture(*dialog->window(), QStringLiteral("window_crop_dialog"));
            dialog->reject();
            return;
        }
    });
    watch.start();
    click(crop);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return dialogLayer != 0; }, 10000)) << "no crop dialog";
    watch.stop();
    settle(100);
    EXPECT_EQ(dialogLayer, layerId);
    EXPECT_EQ(stateWhileOpen, 1);
    EXPECT_EQ(crop->activatedStateId(), 0);

    // The back button ends the editing.
    ASSERT_TRUE(layers().editingObjects());
    click(shown->findChild<QWidget*>(QStringLiteral("layerSettingsBack")));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !layers().editingObjects(); }));
}

} // namespace
