#pragma once

// The parts the layouts and the scenes page are built from: the live preview (the OpenGL or the painter one, by
// the renderer mode), the tool strip over the picture, the scene's preset, and, until its panel exists, the audio
// sources panel: a themed stand-in of the part's minimum size that names what will be there, made here and nowhere
// else, so that the real widget replaces this function's body and the layouts stay as they are.

#include "ui/controls/simple_colored_widget.h"
#include "ui/services.h"

#include <QString>

namespace core::facade {
class Facades;
}

namespace ui::video {
class ILiveRenderer;
class ShutterSoundPlayer;
} // namespace ui::video

namespace ui::video::tool_bar {
class ExpandableToolBar;
}

namespace ui::main::content_parts {

enum class Kind
{
    AudioSources,
};

// A stand-in: the theme's colour for its kind (or the one the layout sets), its title centred in the theme's text
// colour, and the kind's minimum size. It carries the few calls and signals the layouts make of the real part.
class Placeholder : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    Placeholder(Kind kind, QString const& title, QWidget* parent = nullptr);
    ~Placeholder() override;

    Kind kind() const;
    QString title() const;
    // Replaces the title (a scene header shows the box's name).
    void setTitle(QString const& title);

    // A colour set here stays until the next call; before the first call the colour follows the theme.
    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const;
    // How many times the title was laid out so far: once per title, font and size, not once per paint.
    int titleLayouts() const;

signals:
    // The audio sources panel's settings link.
    void audioSettingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// The live renderer mode picks the OpenGL preview (2) or the painter preview (any other); no parent, the caller
// places its widget().
ui::video::ILiveRenderer* createLiveRenderer(core::facade::Facades* core, int liveRendererMode,
                                             Services const& services);
// The tool strip at the right of the live view; whether it is out is kept in the services' settings (none: for
// this strip alone).
ui::video::tool_bar::ExpandableToolBar* createExpandableToolBar(core::facade::Facades* core, Services const& services,
                                                                QWidget* parent = nullptr);
// The scenes page's widget for a scene with content, named by its collection ID: its preset, live or edited while
// another scene is live, over the facades given (null: an empty preset).
QWidget* createSceneWidget(core::facade::Facades* core, int sceneId, bool live, Services const& services,
                           QWidget* parent = nullptr);
Placeholder* createAudioSources(core::facade::Facades* core, QWidget* parent = nullptr);

} // namespace ui::main::content_parts
