#include "ui/settings/view/mobile_view.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/service.h"
#include "core/facade/sources.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/mobile_connect/qr_connect_widget.h"
#include "ui/dialogs/pocket_stage/device_list.h"
#include "ui/settings/tab_bar/tab_bar_header.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace ui::settings::view {

class Mobile::Impl : public QObject
{
public:
    Impl(Mobile* owner, core::facade::Facades* core, ui::settings::tab_bar::Header* header)
        : owner(owner), core(core), header(header)
    {
        core::facade::Service* const service = core ? &core->service() : nullptr;
        if (service)
            connect(service, &core::facade::Service::deviceListChanged, this, &Impl::onUpdateDeviceList);
        devices = new ui::dialogs::pocket_stage::DeviceListWidget(service);
        devices->setObjectName(QStringLiteral("deviceListWidget"));
        separator = new ui::controls::Separator();
        separator->setFixedHeight(1_dpy);
        pairing = new ui::dialogs::mobile_connect::MobileQrConnectWidget(service);
        pairing->setObjectName(QStringLiteral("pairingWidget"));
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(devices, 1);
        layout->addWidget(separator);
        layout->addWidget(pairing);

        header->addBackButton();
        retranslate();
        onThemeChanged();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Mobile::backRequested);
        connect(devices, &ui::dialogs::pocket_stage::DeviceListWidget::connectButtonClicked, this,
                &Impl::onConnectButtonClicked);
    }

    void retranslate()
    {
        header->setText(QCoreApplication::translate("SettingsDialog", "Select device to stream from"));
    }

    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme())
            separator->setFillColor(theme->backgroundDark());
        separator->update();
    }

    void onUpdateDeviceList() { devices->refreshList(); }

    void onConnectButtonClicked()
    {
        std::optional<core::facade::AccountDevice> const device = devices->selectedDevice();
        if (!device || !core)
            return;
        int const layerId = core->objects().selection().layerId;
        if (layerId <= 0)
            return;
        core::facade::SourceChoice choice;
        choice.kind = core::video::source::info::Type::PocketStage;
        choice.id = device->id;
        choice.title = device->name;
        choice.number = std::uint64_t(std::max(0, device->apiVersion));
        // The layer's playlist becomes the one phone, playing; a refusal (the layer went meanwhile) keeps the view.
        if (core->layers().placeSources(layerId, {choice}))
            emit owner->backRequested();
    }

    Mobile* const owner;
    core::facade::Facades* const core;
    ui::settings::tab_bar::Header* const header;
    ui::dialogs::pocket_stage::DeviceListWidget* devices = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::dialogs::mobile_connect::MobileQrConnectWidget* pairing = nullptr;
};

Mobile::Mobile(core::facade::Facades* core, ui::settings::tab_bar::Header* header, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, core, header))
{}

Mobile::~Mobile() = default;

void Mobile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_mobile_view.cpp"
