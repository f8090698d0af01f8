#include "ui/settings/view/rtmp/custom_server_form.h"

#include "ui/common/types/dpi.h"
#include "ui/settings/view/rtmp/server_info_widget.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::settings::view::rtmp {

class CustomServerForm::Impl : public QObject
{
public:
    Impl(CustomServerForm* owner, core::facade::RtmpServers* servers) : owner(owner), servers(servers)
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
        layout->setSpacing(0);
        inner = new QHBoxLayout;
        inner->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(inner);
        layout->addStretch(1);
        if (servers) {
            connect(servers, &core::facade::RtmpServers::locked, this, &Impl::updateLockState);
            connect(servers, &core::facade::RtmpServers::unlocked, this, &Impl::updateLockState);
        }
        QTimer::singleShot(0, this, &Impl::updateLockState);
    }

    void ensureFields()
    {
        if (fields)
            return;
        fields = new ServerInfoWidget(servers, owner);
        fields->setFrameEnabled(false);
        inner->addWidget(fields);
    }

    void updateLockState()
    {
        if (!servers || !servers->isLocked())
            return;
        if (fields)
            fields->clear();
        emit owner->completed();
    }

    bool apply()
    {
        if (!fields || !fields->validate())
            return false;
        if (!servers || servers->isLocked())
            return false;
        QList<core::facade::RtmpServer> list = servers->servers();
        core::facade::RtmpServer const server = fields->serverInfo();
        if (mode == Edit) {
            for (core::facade::RtmpServer& entry : list)
                if (entry.sameUid(edited))
                    entry = server;
        } else {
            list.append(server);
        }
        if (!servers->setServers(list))
            return false;
        emit owner->completed();
        return true;
    }

    CustomServerForm* const owner;
    core::facade::RtmpServers* const servers;
    int mode = Add;
    core::facade::RtmpServer edited;
    QHBoxLayout* inner = nullptr;
    ServerInfoWidget* fields = nullptr;
};

CustomServerForm::CustomServerForm(core::facade::RtmpServers* servers, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, servers))
{}

CustomServerForm::~CustomServerForm() = default;

int CustomServerForm::mode() const
{
    return d->mode;
}

void CustomServerForm::switchToAddMode()
{
    d->mode = Add;
    d->ensureFields();
    d->fields->clear();
    d->fields->setServerInfo(core::facade::RtmpServer{});
}

void CustomServerForm::switchToEditMode(core::facade::RtmpServer const& server)
{
    d->ensureFields();
    d->mode = Edit;
    d->edited = server;
    d->fields->clear();
    d->fields->setServerInfo(server);
}

bool CustomServerForm::applyChanges()
{
    return d->apply();
}

void CustomServerForm::cancel()
{
    if (d->fields)
        d->fields->clear();
    emit completed();
}

ServerInfoWidget* CustomServerForm::fields() const
{
    return d->fields;
}

} // namespace ui::settings::view::rtmp

#include "moc_custom_server_form.cpp"
