#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/audio_widgets_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/list.h"
#include "ui/tools/audio/effect_menu_popup.h"
#include "ui/tools/audio/sound_effect_selector.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_widgets {

using ui::tools::audio::EffectMenuItem;
using ui::tools::audio::EffectMenuPopup;
using ui::tools::audio::SoundEffectItem;
using ui::tools::audio::SoundEffectSelector;

// The menu as a person uses it on an X display: the pointer through the X server, the menu a popup window that the
// window system gives the pointer to.
class EffectMenuOnX11 : public AudioWidgetsTest
{
protected:
    void TearDown() override
    {
        host.reset();
        AudioWidgetsTest::TearDown();
    }

    static bool clickAt(QWidget* widget, QPoint local = QPoint())
    {
        QPoint const global = widget->mapToGlobal(local.isNull() ? widget->rect().center() : local);
        return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    std::unique_ptr<QWidget> host;
};

TEST_F(EffectMenuOnX11, APickRenamesTheRowAndAClickOutsideClosesTheMenu)
{
    host = std::make_unique<QWidget>();
    host->setGeometry(600, 200, 300, 200);
    auto* const selector = new SoundEffectSelector(
        [] {
            return std::vector<EffectMenuPopup::EffectInfo>{{"Helium Soft"}, {"Metallic"}, {"Bird"}};
        },
        QStringLiteral("Helium Soft"), host.get());
    selector->setGeometry(host->rect());
    selector->setEffectList({QStringLiteral("Bird")});
    showTopLevel(host.get());
    QSignalSpy listChanged(selector, &SoundEffectSelector::effectListChanged);

    SoundEffectItem* const row = selector->rows().front();
    ASSERT_TRUE(clickAt(row->findChild<QWidget*>(QStringLiteral("effectName"))));
    ASSERT_TRUE(waitFor([&] { return selector->openMenu() && selector->openMenu()->isVisible(); }));
    QPointer<EffectMenuPopup> const menu = selector->openMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
    // Left of the row, as the row's top-left corner meets the menu's top-right one.
    EXPECT_LT(menu->geometry().right(), row->mapToGlobal(QPoint()).x());

    ASSERT_TRUE(clickAt(menu->list()->item(1)));
    ASSERT_TRUE(waitFor([&] { return row->effectName() == QStringLiteral("Metallic"); }));
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_TRUE(menu->isVisible()) << "the menu stays open for another pick";

    // A click on the host, outside the menu: the menu goes, and is deleted.
    ASSERT_TRUE(clickAt(host.get(), QPoint(host->width() - 10, host->height() - 10)));
    ASSERT_TRUE(waitFor([&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return menu.isNull();
    }));
    EXPECT_EQ(selector->openMenu(), nullptr);
    EXPECT_EQ(row->effectName(), QStringLiteral("Metallic"));
}

} // namespace audio_widgets
