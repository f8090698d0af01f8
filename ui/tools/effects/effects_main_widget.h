#pragma once

#include "ui/common/app_settings/app_settings_object.h"
#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::controls {
class WidgetSplitter;
}

namespace ui::tools {

namespace effects {
class EffectManager;
class EffectsView;
class SelectedEffectsView;
} // namespace effects

// The effects panel of a selected effect stack object, as the properties area places it: the panel's manager for
// that stack, and the effects browser above the list of the stack's effects, split by a handle the user drags. The
// list shows only while the stack holds an effect; neither pane gets lower than 206 points.
//
// The split and the manager's "Don't show again" answers are kept in the interface's settings ("splitter_sizes" and
// the child "effect_manager" of "effects_main_widget" below the tool panels' settings) and come back with every new
// panel and the next run; a drag stores the split at once. The manager takes the effects panel's list mode and
// folded groups from the same settings and opens the application's effect store window.
//
// The stack is named by the Objects facade's object ID. Without facades the panes show nothing and drive nothing;
// without the interface's settings nothing is kept. UI thread only.
class EffectsMainWidget : public QWidget, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    EffectsMainWidget(core::facade::Facades* core, int stackObjectId, Services const& services,
                      QWidget* parent = nullptr);
    ~EffectsMainWidget() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The parts, for the properties area's tests.
    effects::EffectManager* manager() const;
    controls::WidgetSplitter* splitter() const;
    effects::EffectsView* effectsView() const;
    effects::SelectedEffectsView* selectedEffectsView() const;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools
