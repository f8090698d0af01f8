/*
 * Shows the description editor that fits the chosen streaming account and passes saving on to it.
 * setService() picks the editor by service type, keeping the present one when the type is
 * unchanged and replacing it otherwise. completed is emitted after a successful save or on cancel,
 * and tells the listener that the page can be left.
 */
#include "ui/dialogs/rtmp_connect/service_description.h"

#include "core/facade/facades.h"
#include "core/facade/streaming.h"
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"
#include "ui/dialogs/rtmp_connect/facebook_edit_widget.h"
#include "ui/dialogs/rtmp_connect/i_description_widget.h"
#include "ui/dialogs/rtmp_connect/twitch_edit_widget.h"
#include "ui/dialogs/rtmp_connect/youtube_edit_widget.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace ui::dialogs::rtmp_connect {

namespace {

// The editors' service numbers: 0 YouTube, 1 Facebook, 2 Twitch.
int descriptionServiceType(core::facade::StreamingAccount const* account)
{
    // The range check lets callers treat their default branch as type 2.
    int const type = int(account->service());
    if (type < 0 || type > 2)
        throw std::logic_error("Unknown service type");
    return type;
}

} // namespace

class ServiceDescription::Impl : public QObject
{
public:
    Impl(ServiceDescription* page, core::facade::Facades& facades)
        : page(page), facades(facades), editorLayout(new QVBoxLayout)
    {
        auto* const layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        editorLayout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(editorLayout);
        layout->addStretch(1);
    }

    // Returns a new editor without a parent; setService() puts it into the layout, which gives it
    // to the page.
    IDescriptionWidget* makeEditor(int type, core::facade::StreamingAccount* account)
    {
        core::facade::Streaming& streaming = facades.streaming();
        switch (type) {
        case 0:
            return new YoutubeEditWidget(true, account, &streaming.youtube());
        case 1:
            // Made on the first use and owned by this object, not by the editor, so it outlasts a
            // switch to another service and the next Facebook editor gets the same one.
            if (!destinations)
                destinations = new FacebookDestinationsWrapper(&streaming, this);
            return new FacebookEditWidget(true, destinations);
        default:
            return new TwitchEditWidget(true, &streaming, account->twitchServers());
        }
    }

    ServiceDescription* const page;
    core::facade::Facades& facades;
    core::facade::StreamingAccount* service = nullptr;
    IDescriptionWidget* editor = nullptr;
    QVBoxLayout* const editorLayout;
    FacebookDestinationsWrapper* destinations = nullptr;
};

ServiceDescription::ServiceDescription(core::facade::Facades& facades)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, facades))
{}

ServiceDescription::~ServiceDescription() = default;

void ServiceDescription::setService(core::facade::StreamingAccount* account)
{
    if (!account)
        return;
    // Determined before anything is changed: if it throws, the present service and editor stay in
    // place.
    int const type = descriptionServiceType(account);
    if (d->editor && d->editor->serviceType() == type) {
        d->service = account;
        d->editor->reset();
        return;
    }
    if (d->editor) {
        d->editorLayout->removeWidget(d->editor);
        delete d->editor;
        // Cleared before the new editor is made, so the pointer never refers to the deleted one.
        d->editor = nullptr;
    }
    d->service = account;
    d->editor = d->makeEditor(type, account);
    d->editor->setObjectName(QStringLiteral("serviceDescriptionEditor"));
    d->editorLayout->addWidget(d->editor);
}

core::facade::StreamingAccount* ServiceDescription::service() const
{
    return d->service;
}

// Empty until a service has been set; RTMPServers asks for it each time it shows the description
// page.
QString ServiceDescription::serviceIcon() const
{
    if (!d->service)
        return QString();
    switch (descriptionServiceType(d->service)) {
    case 0:
        return QStringLiteral("RTMP/YouTube");
    case 1:
        return QStringLiteral("RTMP/small/Facebook");
    default:
        return QStringLiteral("RTMP/small/Twitch");
    }
}

// Without an editor, or when the editor refuses, completed is not emitted and the page stays open.
bool ServiceDescription::applyChanges()
{
    if (!d->editor || !d->editor->applyChanges())
        return false;
    emit completed();
    return true;
}

// Leaves the editor untouched; the next setService() resets it or builds another.
void ServiceDescription::cancel()
{
    emit completed();
}

// Null before the first setService(). The pointer ends with a change of service type, so it
// shouldn't be kept.
IDescriptionWidget* ServiceDescription::editor() const
{
    return d->editor;
}

// Null until a Facebook editor has been made for the first time.
QObject* ServiceDescription::facebookDestinations() const
{
    return d->destinations;
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_service_description.cpp"
