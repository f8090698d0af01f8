#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

class QEvent;
class QPaintEvent;

namespace core::facade {
class Facades;
}

namespace ui::tools::player_settings {

// The "Playlist" section of the selected layer's tools: its switch makes the layer a playlist layer or a layer of one
// source; while it is a playlist layer the section shows the transport row, the list of its items, the playlist
// settings button and a menu to open, save and set up the playlist. Made once for the tools column and kept.
class PlayerSettings : public QWidget
{
    Q_OBJECT

public:
    // Without facades the section shows no playlist and drives nothing.
    PlayerSettings(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~PlayerSettings() override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::player_settings
