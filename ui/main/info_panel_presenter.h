#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>

namespace core::facade {
class Facades;
class Outputs;
class Telemetry;
struct TelemetrySample;
enum class BroadcastQueueState : std::int32_t;
} // namespace core::facade

namespace ui::main {

class IInfoPanelView;

// Feeds the information panel: the engine's frame rate, CPU load and memory once a second, the alert state from
// the broadcast queue, and the strip's visibility toggled by the alert button.
class InfoPanelPresenter : public QObject
{
    Q_OBJECT

public:
    // Starts the telemetry at once; either of view and core may be null.
    InfoPanelPresenter(IInfoPanelView* view, core::facade::Facades* core, QObject* parent = nullptr);
    ~InfoPanelPresenter() override;

    bool isInfoPanelVisible() const;
    // Stops the telemetry and lets go of the view and the engine's services; safe to call twice.
    void clearBeforeDestroy();

signals:
    void changedInfoPanelVisibility();

public slots:
    void onInfoPanelViewHovered(bool isHovered);
    void onInfoPanelViewClicked();
    void onTelemetrySampled(core::facade::TelemetrySample const& sample);
    void onBroadcastQueueStateChanged(core::facade::BroadcastQueueState state);

private:
    // Guarded: the header that owns the view, and the engine root with its services, may go first.
    QPointer<IInfoPanelView> m_view;
    core::facade::Facades* m_core = nullptr;
    QPointer<core::facade::Telemetry> m_telemetry;
    QPointer<core::facade::Outputs> m_outputs;
    bool m_panelVisible = false;
};

} // namespace ui::main
