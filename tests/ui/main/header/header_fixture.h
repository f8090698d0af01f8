#pragma once

// Shared by the header's and the information panel's tests: the application object with the built-in themes and
// icons, feature configurations other than the build's, and a view of the information panel that records what
// its presenter asks of it.

#include "libcore/feature/config.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/plain_text.h"
#include "ui/main/info_panel_view.h"

#include "tests/ui/helpers/animation/stepped_animations.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace header_tests {

// The build's switches with the header's own ones set by the test: the standard build never has the help button,
// the lite one has the product name and two more help entries.
class Features : public core::feature::UIFeatureManager
{
public:
    struct Switches
    {
        bool lite = false;
        bool helpButton = false;
        bool accountButton = true;
        bool logoOpensMenu = true;
        bool overlayHidden = false;
    };

    explicit Features(Switches switches) : UIFeatureManager(configOf(switches)), m_switches(switches) {}

    bool showHelpButtonOnHeader() const override { return m_switches.helpButton; }
    bool showAccountButtonOnHeader() const override { return m_switches.accountButton; }

    static std::shared_ptr<core::feature::IUIFeatureManager const> make(Switches switches)
    {
        return std::make_shared<Features>(switches);
    }

private:
    static core::feature::Config configOf(Switches const& switches)
    {
        core::feature::Config config = core::feature::createFromDefines();
        config.interfaceLayoutType =
            switches.lite ? core::feature::InterfaceLayoutType::Lite : core::feature::InterfaceLayoutType::Regular;
        config.applicationIconNameSuffix = switches.lite ? L"_lite" : L"_regular";
        config.appIconOpensMainMenu = switches.logoOpensMenu;
        config.uiHidden[core::feature::HideVideoOverlay] = switches.overlayHidden;
        return config;
    }

    Switches m_switches;
};

// Widgets as the program shows them: the application object with its theme manager, the store of built-in icons,
// animations on the test's clock.
class HeaderWidgets : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }

    void TearDown() override
    {
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    static void showTopLevel(QWidget* widget)
    {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        QApplication::processEvents();
    }

    std::unique_ptr<ui::Application> application;
};

// The texts the strip's three labels show, left to right.
inline QStringList stripTexts(QWidget* strip)
{
    std::vector<ui::controls::PlainText*> labels;
    for (ui::controls::PlainText* const label : strip->findChildren<ui::controls::PlainText*>())
        labels.push_back(label);
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList texts;
    for (ui::controls::PlainText* const label : labels)
        texts << label->text();
    return texts;
}

// What the presenter asked of its view, in order.
class RecordingView : public ui::main::IInfoPanelView
{
public:
    void setNormalState() override
    {
        calls << QStringLiteral("normal");
        state = 0;
    }
    void setAlarmState() override
    {
        calls << QStringLiteral("alarm");
        state = 1;
    }
    void setCriticalState() override
    {
        calls << QStringLiteral("critical");
        state = 2;
    }
    void updateInfo(QString const& fps, QString const& cpu, QString const& ram) override
    {
        infos.push_back({fps, cpu, ram});
    }
    bool isShownState() const override { return stateShown; }
    void showState() override { stateShown = true; }
    void hideState() override { stateShown = false; }
    bool isShownInfoPanel() const override { return panelShown; }
    void showInfoPanel() override
    {
        calls << QStringLiteral("show");
        panelShown = true;
    }
    void hideInfoPanel() override
    {
        calls << QStringLiteral("hide");
        panelShown = false;
    }
    void updateTheme() override {}
    void retranslateUI() override {}

    QStringList calls;
    std::vector<QStringList> infos;
    int state = 0;
    bool stateShown = false;
    bool panelShown = false;
};

} // namespace header_tests
