/*
 * Fills a streaming list row for one custom server and keeps it in step with that server's
 * broadcast. Signals from the outputs lead to updateState(), which looks the stream up by uid and
 * sets the button, the text and the timer; the timer then refreshes the running time. Starting and
 * stopping only send a request to the outputs, and the row changes when a state signal comes back.
 * Signals from the server list lock or unlock the edit and delete buttons. Either facade may be
 * null, and the row then leaves out what depends on it.
 */
#include "ui/dialogs/rtmp_connect/custom_server_item.h"

#include "core/facade/outputs.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>

#include <optional>

namespace ui::dialogs::rtmp_connect {

namespace {

ui::controls::IconedButton* customRowButton(QString const& icon, char const* objectName, QWidget* parent)
{
    auto* const button = new ui::controls::IconedButton(icon, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
    button->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
    button->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    return button;
}

} // namespace

class CustomServerItem::Impl : public QObject
{
public:
    Impl(CustomServerItem* row, core::facade::RtmpServer const& info, core::facade::Outputs* outputs,
         core::facade::RtmpServers* servers)
        : row(row), info(info), outputs(outputs), servers(servers)
    {
        // In milliseconds: the running time is refreshed about ten times a second while the stream
        // is open.
        timer.setInterval(100);
        row->setIcon(QStringLiteral("RTMP/custom"));
        row->setServiceName(info.name);

        auto* const right = new QWidget;
        auto* const layout = new QHBoxLayout(right);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8_dpx);
        layout->setAlignment(Qt::AlignRight);
        edit = customRowButton(QStringLiteral("common_edit_hover"), "editButton", right);
        remove = customRowButton(QStringLiteral("common_delete_hover"), "deleteButton", right);
        layout->addWidget(edit);
        layout->addWidget(remove);
        connect(edit, &ui::controls::IconedButton::clicked, this,
                [this] { emit this->row->editRequested(this->info); });
        connect(remove, &ui::controls::IconedButton::clicked, this,
                [this] { emit this->row->deletionRequested(this->info); });
        row->setRightWidget(right);

        // This call and the next need both buttons to exist, so they come after the buttons are
        // created.
        updateLock();
        retranslate();
        if (outputs) {
            // This object is the receiver, so the connections end when the row's private part is
            // destroyed.
            connect(outputs, &core::facade::Outputs::broadcastStreamStateChanged, this,
                    [this](QString const& uid, core::facade::BroadcastState) {
                        if (isOwnUid(uid))
                            updateState();
                    });
            connect(outputs, &core::facade::Outputs::broadcastStreamsChanged, this, &Impl::updateState);
        }
        updateState();
        if (servers) {
            connect(servers, &core::facade::RtmpServers::locked, this, &Impl::updateLock);
            connect(servers, &core::facade::RtmpServers::unlocked, this, &Impl::updateLock);
        }
        connect(&timer, &QTimer::timeout, this, &Impl::updateDuration);
        row->setStreamingPossible(true);
    }

    // An empty uid matches nothing, so a server without one is never paired with a stream that has
    // none either. "AB-1" and "ab-1" name the same server.
    bool isOwnUid(QString const& uid) const
    {
        return !uid.isEmpty() && uid.compare(info.uid, Qt::CaseInsensitive) == 0;
    }

    // The row's listed stream, looked up afresh.
    std::optional<core::facade::BroadcastStreamInfo> stream() const
    {
        if (!outputs)
            return std::nullopt;
        for (core::facade::BroadcastStreamInfo const& stream : outputs->broadcastStreams())
            if (isOwnUid(stream.uid))
                return stream;
        return std::nullopt;
    }

    // A stream that is not listed counts as Closed. Example: Opening marks the row as streaming,
    // disables it, shows "Connecting..." and stops the timer; a following Opened enables the row,
    // clears the text and starts the timer.
    void updateState()
    {
        using core::facade::BroadcastState;
        std::optional<core::facade::BroadcastStreamInfo> const found = stream();
        BroadcastState const state = found ? found->state : BroadcastState::Closed;
        row->setStreamingState(state == BroadcastState::Opening || state == BroadcastState::Opened);
        row->setEnabled(state != BroadcastState::Opening && state != BroadcastState::Closing);
        switch (state) {
        case BroadcastState::Opening:
            row->setStatusText(QCoreApplication::translate("RtmpConnectDialog", "Connecting..."));
            break;
        case BroadcastState::Closing:
            row->setStatusText(QCoreApplication::translate("RtmpConnectDialog", "Disconnecting..."));
            break;
        default:
            // Live shows "Stream" until the timer's first tick gives the running time.
            if (!(state == BroadcastState::Opened && timer.isActive()))
                row->setStatusText(QString());
            break;
        }
        if (state == BroadcastState::Opened) {
            // Starting an active timer would begin its interval anew, so repeated Opened notices
            // closer together than 100 ms could keep it from firing.
            if (!timer.isActive())
                timer.start();
        } else {
            timer.stop();
        }
    }

    void updateDuration()
    {
        // The stream may have left the list since the last state change; the stale time is then
        // cleared.
        std::optional<core::facade::BroadcastStreamInfo> const found = stream();
        if (found)
            row->setStatusDuration(std::chrono::milliseconds(found->durationMs));
        else
            row->setStatusText(QString());
    }

    void updateLock()
    {
        // The state is asked for again instead of being taken from the signal, so one slot serves
        // both signals. Without a server list nothing is locked.
        bool const locked = servers && servers->isLocked();
        edit->setEnabled(!locked);
        remove->setEnabled(!locked);
    }

    void retranslate()
    {
        edit->setToolTip(QCoreApplication::translate("Mix", "Edit"));
        remove->setToolTip(QCoreApplication::translate("Mix", "Delete"));
    }

    void startOrStop(bool start)
    {
        if (!outputs)
            return;
        // A stream that is not listed yet is registered before the outputs are asked to act on it;
        // a refused registration ends the request and leaves the row as it was.
        if (!stream() && !outputs->registerBroadcastServer(info.uid))
            return;
        if (start)
            outputs->openBroadcast(info.uid);
        else
            outputs->closeBroadcast(info.uid);
    }

    CustomServerItem* const row;
    core::facade::RtmpServer const info;
    core::facade::Outputs* const outputs;
    core::facade::RtmpServers* const servers;
    ui::controls::IconedButton* edit = nullptr;
    ui::controls::IconedButton* remove = nullptr;
    QTimer timer;
};

CustomServerItem::CustomServerItem(core::facade::RtmpServer const& info, core::facade::Outputs* outputs,
                                   core::facade::RtmpServers* servers)
    : ServerItemBase(true, false), d(std::make_unique<Impl>(this, info, outputs, servers))
{}

CustomServerItem::~CustomServerItem() = default;

core::facade::RtmpServer CustomServerItem::info() const
{
    return d->info;
}

void CustomServerItem::startStreaming()
{
    d->startOrStop(true);
}

void CustomServerItem::stopStreaming()
{
    d->startOrStop(false);
}

QWidget* CustomServerItem::createEditWidget()
{
    return nullptr;
}

void CustomServerItem::changeEvent(QEvent* event)
{
    // The row can receive events while Impl's constructor is still changing it, and d is null
    // until that constructor returns.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslate();
    ServerItemBase::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_custom_server_item.cpp"
