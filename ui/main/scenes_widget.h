#pragma once

#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}
namespace ui::settings {
class Settings;
}

namespace ui::main {

class ScenesWidgetPresenter;

// The Scenes page of the left panel: the scene being edited (or the empty-scene prompt while it has no source)
// over the audio sources panel, split by a splitter whose position is kept; while the object controller edits, the
// regular properties panel takes the whole page. Hiding the page ends editing, and so do Escape anywhere in the
// window and leaveProperties() (the Scenes tab clicked again): both bring the scenes back.
class ScenesWidget : public QWidget
{
    Q_OBJECT

public:
    // The services go to the scene's preset, its create-source menus and the properties page; the interface's
    // settings among them keep the splitter's position (without them it is neither restored nor kept).
    ScenesWidget(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~ScenesWidget() override;

    ScenesWidgetPresenter* presenter() const;
    // The widget shown for the scene; null before the first scene.
    QWidget* sceneWidget() const;
    // 1 the scenes, 2 the properties panel.
    int currentPage() const;
    // Ends editing, which brings the scenes back; nothing while the scenes are shown.
    void leaveProperties();

signals:
    // Editing started: the left panel brings this page forward.
    void openRequested();
    void templateRequested();
    void audioSettingsRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
