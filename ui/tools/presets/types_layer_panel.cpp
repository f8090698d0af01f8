#include "ui/tools/presets/types_layer_panel.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/video/pip/type.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

#include <array>
#include <exception>
#include <optional>

namespace ui::tools::presets {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// What a button makes of the scene: a free layout with a number of layers, or a split layout.
struct Choice
{
    char const* icon;
    core::video::pip::Type type;
    int freeLayers; // 0 for the split layouts
};

constexpr std::array<Choice, 6> choices{{
    {"tools/presets/layer_types/main", core::video::pip::FreePip, 1},
    {"tools/presets/layer_types/free_pip_two", core::video::pip::FreePip, 2},
    {"tools/presets/layer_types/free_pip_three", core::video::pip::FreePip, 3},
    {"tools/presets/layer_types/vertically_splitted", core::video::pip::VerticallySplitted, 0},
    {"tools/presets/layer_types/horizontally_splitted", core::video::pip::HorizontallySplitted, 0},
    {"tools/presets/layer_types/cross_splitted", core::video::pip::CrossSplitted, 0},
}};

// The button that stands for the scene as it is now, or -1 when none does (a free scene with no layer or with more
// than three, the global scene, a scene gone).
int currentChoice(core::facade::Facades* core, int sceneId)
{
    std::optional<core::facade::SceneInfo> const scene = core ? core->scenes().scene(sceneId) : std::nullopt;
    std::optional<core::video::pip::Type> const type = core ? core->layers().pipMode(sceneId) : std::nullopt;
    if (!scene || scene->global || !type)
        return -1;
    if (*type == core::video::pip::FreePip) {
        int const count = core->layers().order(sceneId).size();
        return count >= 1 && count <= 3 ? count - 1 : -1;
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].freeLayers == 0 && choices[i].type == *type)
            return int(i);
    }
    return -1;
}

} // namespace

class TypesLayerPanel::Impl : public QObject
{
public:
    Impl(TypesLayerPanel* panel, core::facade::Facades* core, int sceneId) : panel(panel), core(core), sceneId(sceneId)
    {
        auto* const layout = new QHBoxLayout(panel);
        layout->setContentsMargins(int(DPIX(16)), int(DPIY(16)), int(DPIX(16)), int(DPIY(16)));
        layout->setSpacing(8);
        QSize const size = ui::helpers::considerDpi(QSize(23, 17));
        for (std::size_t i = 0; i < choices.size(); ++i) {
            auto* const button = new ui::controls::IconedButton(QString::fromLatin1(choices[i].icon), panel);
            button->setObjectName(QString::fromLatin1(choices[i].icon));
            button->setFixedSize(size);
            button->setIconSize(size);
            button->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
            layout->addWidget(button);
            // Queued: the scene changes, and the menu closes, only once the button is done with its click.
            Choice const choice = choices[i];
            connect(
                button, &ui::controls::BaseButton::clicked, this, [this, choice] { choose(choice); },
                Qt::QueuedConnection);
            buttons[i] = button;
        }
        layout->addStretch();

        int const current = currentChoice(core, sceneId);
        if (current >= 0)
            buttons[std::size_t(current)]->activateState(1);
    }

    void choose(Choice const& choice)
    {
        try {
            if (core) {
                if (choice.freeLayers > 0)
                    applyFreeLayout(core->layers(), choice.freeLayers);
                else
                    core->layers().setPipMode(sceneId, choice.type);
            }
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not change the scene's layout: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not change the scene's layout";
        }
        closeHostingMenu();
    }

    // The first layers stay; those above the wanted number go, or new ones come on top.
    void applyFreeLayout(core::facade::Layers& layers, int wanted)
    {
        if (!layers.setPipMode(sceneId, core::video::pip::FreePip))
            return;
        QList<int> const present = layers.order(sceneId);
        for (int i = wanted; i < present.size(); ++i)
            layers.removeLayer(present.at(i));
        for (int count = present.size(); count < wanted; ++count) {
            if (!layers.addLayer(sceneId))
                return;
        }
        layers.resetGeometry(sceneId);
    }

    // The strip takes no mouse events of its own, so a press and release at its centre reach the hosting menu as a
    // click on the strip's entry, and the menu closes as after any other choice.
    void closeHostingMenu()
    {
        QPointF const centre(panel->width() / 2.0, panel->height() / 2.0);
        QPointF const global = panel->mapToGlobal(centre.toPoint());
        QPointF const window = panel->window() ? panel->window()->mapFromGlobal(global.toPoint()) : centre;
        QPointer<TypesLayerPanel> const alive(panel);
        QMouseEvent press(QEvent::MouseButtonPress, centre, window, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &press);
        if (!alive)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, centre, window, global, Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &release);
    }

    TypesLayerPanel* const panel;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    // The scene's collection ID; a scene gone meanwhile refuses every change.
    int const sceneId;
    std::array<ui::controls::IconedButton*, choices.size()> buttons{};
};

TypesLayerPanel::TypesLayerPanel(core::facade::Facades* core, int sceneId) : QWidget(nullptr), d(nullptr)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    d = new Impl(this, core, sceneId);
}

TypesLayerPanel::~TypesLayerPanel()
{
    delete d;
}

} // namespace ui::tools::presets

#include "moc_types_layer_panel.cpp"
