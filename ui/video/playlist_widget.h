#pragma once

#include <QWidget>

#include <memory>

namespace core::video::player {
class IPlayer;
}

namespace ui::video {

// The settings page of one layer's playlist: the common duration of the items ("Items Duration"), the transition
// between items and its speed, with a preview of the transition. Edits go to the player's objects at once; the
// controls follow the objects' change signals.
class PlaylistWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlaylistWidget(QWidget* parent = nullptr);
    ~PlaylistWidget() override;

    // The player must not be null; the host keeps it alive while it is bound. Binding the bound player again
    // does nothing.
    void setPlayer(core::video::player::IPlayer* player);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
