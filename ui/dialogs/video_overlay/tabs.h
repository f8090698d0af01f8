#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::controls {
class Balloon;
}

namespace ui::dialogs::video_overlay {

class DragHandle;
class PresetList;
class RtmpList;
namespace microphones {
class View;
}
namespace buttons {
class AudioButton;
class ExpandButton;
class RecordButton;
class StreamButton;
class ToolButton;
} // namespace buttons

// The column of controls of the Overlay Mode strip, top to bottom: the grip to drag the strip by, the button back
// to the full window, desktop drawing, the scene tiles, the live window, the microphones, and (unless the build
// hides them) recording and streaming. The scenes, the microphones and the streaming destinations open in one
// balloon beside the column, built on first use and kept; opening one list replaces the one shown before.
//
// It reports what the strip window acts on: a balloon opened or closed, the two buttons it does not handle itself,
// and the grip's drag. The drawing button stays disabled without the application's desktop drawing.
//
// UI thread only; the facades and the services outlive it.
class Tabs : public QWidget
{
    Q_OBJECT

public:
    Tabs(core::facade::Facades* core, ui::Services const& services, QWidget* parent = nullptr);
    ~Tabs() override;

    // A balloon of the strip is open.
    bool hasActiveTab() const;
    // Marks the live window button as the live window's state.
    void setLiveWindowVisible(bool visible);
    // Places an open balloon beside its button again, after the strip moved.
    void followWithBalloon();

    // The parts, for the strip's tests and pictures. The record and stream buttons are null where the build hides
    // them; the balloon and the lists are null until first opened.
    DragHandle* dragHandle() const;
    buttons::ExpandButton* expandButton() const;
    buttons::ToolButton* drawButton() const;
    buttons::ToolButton* presetsButton() const;
    buttons::ToolButton* liveWindowButton() const;
    buttons::AudioButton* audioButton() const;
    buttons::RecordButton* recordButton() const;
    buttons::StreamButton* streamButton() const;
    ui::controls::Balloon* balloon() const;
    PresetList* presetList() const;
    microphones::View* microphonesList() const;
    RtmpList* rtmpList() const;
    // How many separators the column holds.
    int separatorCount() const;

signals:
    void activeChanged();
    void expandClicked();
    void liveWindowClicked();
    void moveRequested(QPoint const& offset);
    void dragHandleReleased();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
