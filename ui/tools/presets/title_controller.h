#pragma once

#include "ui/tools/presets/layer_info_change_notifier.h"
#include "ui/tools/presets/types.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;

namespace core::facade {
class Layers;
struct LayerInfo;
} // namespace core::facade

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
    // The layer by the layers facade's ID; none with a null facade or ID 0.
    void setLayer(core::facade::Layers* layers, int layerId);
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
    // Nothing without a layer, or once it is gone.
    std::optional<core::facade::LayerInfo> layerInfo() const;

    QPointer<core::facade::Layers> m_layers;
    int m_layerId = 0;
    LayerInfoChangeNotifier m_notifier;
    bool m_highlighted = false;
    QPointer<QWidget> m_view;
    ui::controls::SvgIconWidget* m_sourceIcon = nullptr;
    ui::controls::IconedButton* m_playPause = nullptr;
    ui::controls::PlainText* m_name = nullptr;
    std::vector<QMetaObject::Connection> m_layerConnections;
};

} // namespace ui::tools::presets
