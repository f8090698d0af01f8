/*
 * Drives the row from the NDI facade. Start and stop only forward to the facade; the button state
 * and watcher text change when its signals arrive, so rows sharing the facade stay in step. With a
 * null facade the row reads as stopped with no watchers, and both commands do nothing.
 */
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"

#include "core/facade/outputs.h"
#include "ui/common/registered_sign.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>

namespace ui::dialogs::rtmp_connect {

class NdiServiceItem::Impl : public WidgetImplBase
{
public:
    Impl(NdiServiceItem* row, core::facade::Outputs* outputs) : row(row), outputs(outputs)
    {
        if (outputs) {
            connect(outputs, &core::facade::Outputs::ndiConnectionsCountChanged, this, &Impl::updateConnectionsCount);
            connect(outputs, &core::facade::Outputs::ndiStateChanged, this, &Impl::updateStartedState);
        }
        row->setIcon(QStringLiteral("RTMP/NDI"));
        setName();
        row->setStreamingPossible(true);
        // The signals report later changes only, so the current state and count are read once
        // here.
        updateStartedState();
        updateConnectionsCount();
    }

    // Refreshing the count also sets the name again, so this one call renews both translated
    // texts.
    void retranslateUI() override { updateConnectionsCount(); }

    void setName()
    {
        row->setServiceName(
            QCoreApplication::translate("RtmpConnectDialog", "Allow NDI%1 Output").arg(ui::common::registeredSign()));
    }

    void updateConnectionsCount()
    {
        int const count = outputs ? outputs->ndiConnectionsCount() : 0;
        setName();
        // Zero or less clears the text instead of showing "0 watcher(s)"; 3 gives "3 watcher(s)".
        row->setStatusText(count <= 0 ? QString()
                                      : QCoreApplication::translate("RtmpConnectDialog", "%1 watcher(s)").arg(count));
    }

    void updateStartedState() { row->setStreamingState(outputs && outputs->isNdiStarted()); }

    NdiServiceItem* const row;
    core::facade::Outputs* const outputs;
};

NdiServiceItem::NdiServiceItem(core::facade::Outputs* outputs, QWidget*)
    : ServerItemBase(true, false), d(std::make_unique<Impl>(this, outputs))
{}

NdiServiceItem::~NdiServiceItem() = default;

void NdiServiceItem::startStreaming()
{
    if (d->outputs)
        d->outputs->startNdi(QCoreApplication::translate("Mix", "Vezmora NDI"));
}

void NdiServiceItem::stopStreaming()
{
    if (d->outputs)
        d->outputs->stopNdi();
}

QWidget* NdiServiceItem::createEditWidget()
{
    return nullptr;
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_ndi_service_item.cpp"
