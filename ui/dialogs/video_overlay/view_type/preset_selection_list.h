#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::controls {
class List;
}

namespace ui::dialogs::video_overlay {
class RenderSettings;
}

namespace ui::dialogs::video_overlay::view_type {

// The source list of the live window's tool bar: the live output, then every scene in slot order, then every
// camera. It is rebuilt from the engine by updateList(), which the tool bar calls before each opening; until then it
// is empty. Without facades it lists the live output alone.
class PresetSelectionList : public QWidget
{
    Q_OBJECT

public:
    PresetSelectionList(core::facade::Facades* facades, RenderSettings* settings, QWidget* parent = nullptr);
    ~PresetSelectionList() override;

    void updateList();
    ui::controls::List* list() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::view_type
