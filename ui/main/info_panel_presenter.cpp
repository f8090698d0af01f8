/*
 * Passes engine readings and the broadcast queue state to the panel's view, and turns the view's
 * clicks into showing or hiding the strip. The constructor wires both sides, starts the telemetry
 * and pushes the current values at once, so the view need not wait for the first signal.
 * clearBeforeDestroy() undoes this, and the destructor runs it too. The slots check the view
 * first, because the guarded pointer turns null when the view is destroyed.
 */
#include "ui/main/info_panel_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/telemetry.h"
#include "ui/main/info_panel_view.h"

#include <QCoreApplication>
#include <QString>

namespace ui::main {

namespace {

constexpr std::uint64_t kibibyte = 1024;
constexpr std::uint64_t mebibyte = 1024 * kibibyte;
constexpr std::uint64_t gibibyte = 1024 * mebibyte;

// Picks the unit by size, with whole KB and MB rounded down. Each limit belongs to the smaller
// unit: exactly 1 MiB reads 1024KB and exactly 1 GiB reads 1024MB. For 1.5 GiB, the remainder of
// 512 MiB times 100, divided by 1 GiB, is 50, giving 1.50GB.
QString memoryText(std::uint64_t bytes)
{
    if (bytes <= mebibyte)
        return QString::number(bytes / kibibyte) + QCoreApplication::translate("Mix", "KB");
    if (bytes <= gibibyte)
        return QString::number(bytes / mebibyte) + QCoreApplication::translate("Mix", "MB");
    // Hundredths rounded down, always two digits: 1.05GB, never 1.5GB.
    std::uint64_t const hundredths = (bytes % gibibyte) * 100 / gibibyte;
    return QString::number(bytes / gibibyte) + QLatin1Char('.') +
           QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0')) + QCoreApplication::translate("Mix", "GB");
}

} // namespace

InfoPanelPresenter::InfoPanelPresenter(IInfoPanelView* view, core::facade::Facades* core, QObject* parent)
    : QObject(parent), m_view(view), m_core(core)
{
    if (m_core) {
        m_telemetry = &m_core->telemetry();
        m_outputs = &m_core->outputs();
    }
    if (m_view) {
        connect(m_view, &IInfoPanelView::hovered, this, &InfoPanelPresenter::onInfoPanelViewHovered,
                Qt::QueuedConnection);
        // Queued, so the strip is toggled only after the view's code that emitted the click has
        // returned.
        connect(m_view, &IInfoPanelView::clicked, this, &InfoPanelPresenter::onInfoPanelViewClicked,
                Qt::QueuedConnection);
    }
    if (m_telemetry) {
        connect(m_telemetry, &core::facade::Telemetry::sampled, this, &InfoPanelPresenter::onTelemetrySampled,
                Qt::DirectConnection);
    }
    if (m_outputs) {
        connect(m_outputs, &core::facade::Outputs::broadcastQueueStateChanged, this,
                &InfoPanelPresenter::onBroadcastQueueStateChanged, Qt::DirectConnection);
    }
    // Comes after the connections, so a sample reported as soon as the telemetry starts already
    // reaches the slot.
    if (m_telemetry) {
        m_telemetry->start(1000);
        onTelemetrySampled(m_telemetry->current());
    }
    if (m_outputs)
        onBroadcastQueueStateChanged(m_outputs->broadcastQueueState());
}

InfoPanelPresenter::~InfoPanelPresenter()
{
    clearBeforeDestroy();
}

bool InfoPanelPresenter::isInfoPanelVisible() const
{
    return m_panelVisible;
}

void InfoPanelPresenter::clearBeforeDestroy()
{
    if (m_view) {
        disconnect(m_view, &IInfoPanelView::hovered, this, &InfoPanelPresenter::onInfoPanelViewHovered);
        disconnect(m_view, &IInfoPanelView::clicked, this, &InfoPanelPresenter::onInfoPanelViewClicked);
    }
    // From here on, a queued hover or click that disconnecting did not cancel returns early in its
    // slot.
    m_view = nullptr;
    if (m_telemetry) {
        m_telemetry->stop();
        disconnect(m_telemetry, &core::facade::Telemetry::sampled, this, &InfoPanelPresenter::onTelemetrySampled);
    }
    // With the pointer null, a second call skips the block above, so this presenter does not stop
    // the telemetry twice.
    m_telemetry = nullptr;
    if (m_outputs) {
        disconnect(m_outputs, &core::facade::Outputs::broadcastQueueStateChanged, this,
                   &InfoPanelPresenter::onBroadcastQueueStateChanged);
    }
    m_outputs = nullptr;
    m_core = nullptr;
}

void InfoPanelPresenter::onInfoPanelViewHovered(bool isHovered)
{
    if (!m_view)
        return;
    if (isHovered)
        m_view->showState();
    else
        m_view->hideState();
}

void InfoPanelPresenter::onInfoPanelViewClicked()
{
    // A click queued before the view went still arrives; there is nothing left to toggle then.
    if (!m_view)
        return;
    // Flipped before the view call and the signal, so a receiver asking isInfoPanelVisible() gets
    // the new value.
    m_panelVisible = !m_panelVisible;
    if (m_panelVisible)
        m_view->showInfoPanel();
    else
        m_view->hideInfoPanel();
    emit changedInfoPanelVisibility();
}

void InfoPanelPresenter::onTelemetrySampled(core::facade::TelemetrySample const& info)
{
    if (!m_view)
        return;
    // The load is scaled from a fraction to percent and cut, not rounded: 0.257 gives 25.
    m_view->updateInfo(QString::number(info.outputFps), QString::number(static_cast<int>(info.cpuLoad * 100.0)),
                       memoryText(info.memoryUsage));
}

void InfoPanelPresenter::onBroadcastQueueStateChanged(core::facade::BroadcastQueueState)
{
    using BroadcastingStatus = core::facade::BroadcastQueueState;
    if (!m_view || !m_outputs)
        return;
    // The present state, not the one the signal carried: a queued report may be stale.
    switch (m_outputs->broadcastQueueState()) {
    case BroadcastingStatus::Normal:
        m_view->setNormalState();
        break;
    case BroadcastingStatus::Warning:
        m_view->setCriticalState();
        break;
    case BroadcastingStatus::Alarm:
        m_view->setAlarmState();
        break;
    case BroadcastingStatus::Critical:
        m_view->setCriticalState();
        break;
    // A value outside the named states is shown as normal.
    default:
        m_view->setNormalState();
        break;
    }
}

} // namespace ui::main

#include "moc_info_panel_presenter.cpp"
