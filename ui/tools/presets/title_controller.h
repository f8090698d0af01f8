#pragma once

#include "ui/tools/presets/layer_info_change_notifier.h"
#include "ui/tools/presets/types.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <vector>

class QWidget;

namespace core::video::layer {
class ILayer;
}

namespace ui::controls {
class IconedButton;
class PlainText;
class SvgIconWidget;
} // namespace ui::controls

namespace ui::tools::presets {

// The title row of a layer panel: the source kind's icon (or, for a playlist layer, a play/pause button) and the
// layer's name. The row is dimmed while the layer is hidden or absent and lit while the row is selected. The
// panel places view() in its layout and deletes the controller with itself.
class TitleController : public QObject
{
    Q_OBJECT

public:
    enum Option
    {
        WithSourceIcon = 0,
        WithoutSourceIcon = 1
    };

    explicit TitleController(Option option = WithSourceIcon);
    ~TitleController() override;

    QWidget* view() const;
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    // Selected states are all one highlight.
    void setLayerState(VideoLayerState state);

    void updateIcon();
    void updateName();
    void updatePlayPauseToolTip();

public slots:
    void updateTheme();
    void retranslateUI();

private:
    void onPlayPauseClicked();
    void onPlaybackModeChanged(bool playing);
    bool isDimmed() const;

    QSharedPointer<core::video::layer::ILayer> m_layer;
    LayerInfoChangeNotifier m_notifier;
    bool m_highlighted = false;
    QPointer<QWidget> m_view;
    ui::controls::SvgIconWidget* m_sourceIcon = nullptr;
    ui::controls::IconedButton* m_playPause = nullptr;
    ui::controls::PlainText* m_name = nullptr;
    std::vector<QMetaObject::Connection> m_layerConnections;
};

} // namespace ui::tools::presets
