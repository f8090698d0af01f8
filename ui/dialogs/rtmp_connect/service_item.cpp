/*
 * Ties one row to one streaming account: the account's signals become row text, buttons and a
 * running clock, and clicks on the row become account calls. The constructor fills the row from
 * the account as it stands, then connects, so that later changes arrive as signals. A token change
 * rebuilds the right-hand buttons, a status or streaming change rewrites the status text and
 * starts or stops the clock, and both paths finish by enabling or disabling the buttons. The
 * in-row editor is built only when the base asks for it.
 */
#include "ui/dialogs/rtmp_connect/service_item.h"

#include "core/facade/streaming.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"
#include "ui/dialogs/rtmp_connect/facebook_edit_widget.h"
#include "ui/dialogs/rtmp_connect/twitch_edit_widget.h"
#include "ui/dialogs/rtmp_connect/youtube_edit_widget.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace ui::dialogs::rtmp_connect {

namespace {

QString serviceIcon(core::facade::StreamingService service)
{
    switch (service) {
    case core::facade::StreamingService::YouTube:
        return QStringLiteral("RTMP/YouTube");
    case core::facade::StreamingService::Facebook:
        return QStringLiteral("RTMP/Facebook");
    case core::facade::StreamingService::Twitch:
        return QStringLiteral("RTMP/Twitch");
    }
    // A value outside the three cases gives an empty key, not an error.
    return QString();
}

// The text is looked up on each call, so it is in the language installed at that moment.
QString serviceName(core::facade::StreamingService service)
{
    switch (service) {
    case core::facade::StreamingService::YouTube:
        return QCoreApplication::translate("LoginDialog", "YouTube");
    case core::facade::StreamingService::Facebook:
        return QCoreApplication::translate("LoginDialog", "Facebook");
    case core::facade::StreamingService::Twitch:
        return QCoreApplication::translate("LoginDialog", "Twitch");
    }
    return QString();
}

} // namespace

// Being a QObject, it is the receiver of the account's signals: when it dies with the row, those
// connections go too. The account outlives the row and would otherwise call into a deleted object.
class ServiceItem::Impl : public QObject
{
public:
    // Runs while the row's own d is not yet set, so the row methods called from here must not
    // reach ServiceItem code that reads d.
    Impl(ServiceItem* row, core::facade::Streaming* streaming, core::facade::StreamingAccount* account)
        : row(row), streaming(streaming), account(account)
    {
        // In milliseconds. The running time is read from the account on each tick and not counted
        // here, so a late tick adds no error.
        timer.setInterval(100);
        row->setIcon(serviceIcon(account->service()));
        row->setExpandButtonVisibility(false);
        applySignIn();
        row->setStreamingState(account->isStreamActive());
        refreshStatus();

        using core::facade::StreamingAccount;
        connect(account, &StreamingAccount::tokenStateChanged, this, &Impl::applySignIn);
        connect(account, &StreamingAccount::streamingStateChanged, this, [this](bool active) {
            if (active)
                this->row->transtoNormalForm();
            // Needed besides the statusChanged connection: the text for Requesting and the
            // enabling of sign-out depend on isStreamActive(), which can change while the status
            // stays the same.
            refreshStatus();
            this->row->setStreamingState(active);
        });
        connect(account, &StreamingAccount::statusChanged, this, &Impl::refreshStatus);
        connect(&timer, &QTimer::timeout, this, &Impl::updateDuration);
    }

    // Builds a new right-hand widget for the present token state and hands it to the row. The
    // button pointer of the other state is set to null, so that updateButtons and retranslate do
    // not touch a button of the replaced widget, even if that widget still exists.
    void applySignIn()
    {
        auto* const right = new QWidget;
        auto* const layout = new QHBoxLayout(right);
        if (account->hasToken()) {
            logout = new ui::controls::IconedButton(QStringLiteral("RTMP/logout"), right);
            logout->setObjectName(QStringLiteral("logoutButton"));
            // The lambda holds the account pointer itself and reads nothing of this object.
            connect(logout, &ui::controls::IconedButton::clicked, account,
                    [account = account] { account->clearToken(); });
            auto* const edit = new ui::controls::IconedButton(QStringLiteral("common_edit"), right);
            edit->setObjectName(QStringLiteral("editButton"));
            edit->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
            edit->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
            edit->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
            // One signal forwarded to another: the click asks for the description page just as
            // openToEdit does, and opens nothing itself.
            connect(edit, &ui::controls::IconedButton::clicked, row, &ServiceItem::editRequested);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8_dpx);
            layout->addWidget(edit);
            layout->addWidget(logout);
            login = nullptr;
            row->setRightWidget(right);
            // A new sign-in may be another user's: their destinations are loaded afresh.
            if (facebookDestinations) {
                // Deletion waits for the event loop, so code now running with the old object can
                // finish. The pointer is cleared at once, which makes the next createEditor build
                // a fresh one.
                facebookDestinations->deleteLater();
                facebookDestinations = nullptr;
            }
        } else {
            // Made without text; retranslate at the end of this method sets it.
            login = ui::controls::createActionButton(QString());
            login->setParent(right);
            login->setObjectName(QStringLiteral("loginButton"));
            login->setMinimumWidth(82_dpx);
            login->setFixedHeight(32_dpy);
            connect(login, &ui::controls::FlatButton::clicked, account, [account = account] { account->login(); });
            layout->setContentsMargins(0, 0, 7_dpx, 0);
            layout->addWidget(login);
            logout = nullptr;
            row->setRightWidget(right);
            row->transtoNormalForm();
        }
        // New buttons know nothing of the account's status, so they are adjusted as soon as they
        // exist.
        updateButtons();
        row->setStreamingPossible(account->hasToken());
        retranslate();
    }

    void retranslate()
    {
        row->setServiceName(serviceName(account->service()));
        if (login)
            login->setText(QCoreApplication::translate("IPCameraDialog", "Login"));
        if (logout)
            logout->setToolTip(QCoreApplication::translate("SettingsDialog", "Logout"));
    }

    // The two buttons follow different facts. In Requesting, Login is disabled whatever
    // isStreamActive() says, while sign-out is disabled only if a stream is active.
    void updateButtons()
    {
        if (login)
            login->setEnabled(account->status() == core::facade::StreamingServiceStatus::Idle);
        if (logout)
            logout->setEnabled(!account->isStreamActive());
    }

    void refreshStatus()
    {
        using Status = core::facade::StreamingServiceStatus;
        Status const status = account->status();
        bool live = false;
        switch (status) {
        // The status alone does not tell whether a stream is wanted, so "Connecting..." is shown
        // only with an active stream; otherwise the text is empty.
        case Status::Requesting:
            row->setStatusText(account->isStreamActive()
                                   ? QCoreApplication::translate("RtmpConnectDialog", "Connecting...")
                                   : QString());
            break;
        case Status::Connecting:
            row->setStatusText(QCoreApplication::translate("RtmpConnectDialog", "Connecting..."));
            break;
        case Status::Streaming:
            live = true;
            break;
        case Status::Disconnecting:
            row->setStatusText(QCoreApplication::translate("RtmpConnectDialog", "Disconnecting..."));
            break;
        default:
            row->setStatusText(QString());
            break;
        }
        // The time is shown at once, without waiting 100 ms for the first tick. A running timer is
        // left alone, because start() would begin its interval again on each status change.
        if (live) {
            updateDuration();
            if (!timer.isActive())
                timer.start();
        } else {
            timer.stop();
        }
        updateButtons();
    }

    // Returns an editor made without a parent, or null for a service outside the three cases. The
    // YouTube case dereferences streaming, so the caller must have checked it.
    QWidget* createEditor()
    {
        IDescriptionWidget* editor = nullptr;
        switch (account->service()) {
        case core::facade::StreamingService::Facebook: {
            if (!facebookDestinations)
                facebookDestinations = new FacebookDestinationsWrapper(streaming, this);
            auto* const facebook = new FacebookEditWidget(false, facebookDestinations);
            // Queued, so that the row changes form only after the editor's own code that emitted
            // the signal has returned.
            connect(facebook, &FacebookEditWidget::editingFinished, row, &ServiceItem::transtoNormalForm,
                    Qt::QueuedConnection);
            editor = facebook;
            break;
        }
        case core::facade::StreamingService::Twitch:
            editor = new TwitchEditWidget(false, streaming, account->twitchServers());
            break;
        case core::facade::StreamingService::YouTube:
            editor = new YoutubeEditWidget(false, account, &streaming->youtube());
            break;
        }
        if (editor)
            connect(editor, &IDescriptionWidget::needShowWidgetToUser, row,
                    [row = row, editor] { emit row->needShowWidgetToUser(editor); });
        return editor;
    }

    // The account gives milliseconds: 61000 is passed on as 61 seconds, and its display is left to
    // the row.
    void updateDuration() { row->setStatusDuration(std::chrono::milliseconds(account->durationMs())); }

    ServiceItem* const row;
    core::facade::Streaming* const streaming;
    core::facade::StreamingAccount* const account;
    // Owned by the right-hand widget they sit in; null in the state that does not show them.
    QPointer<ui::controls::FlatButton> login;
    QPointer<ui::controls::IconedButton> logout;
    // The Facebook destinations of the in-row editor, loaded on first need.
    FacebookDestinationsWrapper* facebookDestinations = nullptr;
    QTimer timer;
};

ServiceItem::ServiceItem(core::facade::Streaming* streaming, core::facade::StreamingAccount* account)
    : ServerItemBase(false, true), d(std::make_unique<Impl>(this, streaming, account))
{}

// Defined here because unique_ptr needs the complete Impl to delete it.
ServiceItem::~ServiceItem() = default;

core::facade::StreamingAccount* ServiceItem::logicWrapper() const
{
    return d->account;
}

void ServiceItem::openToEdit()
{
    emit editRequested();
}

// Only passes the wish to the account; the row changes when the account's signals come back.
// stopStreaming works the same way.
void ServiceItem::startStreaming()
{
    d->account->activateStream();
}

void ServiceItem::stopStreaming()
{
    d->account->deactivateStream();
}

QWidget* ServiceItem::createEditWidget()
{
    // The rest of the row works with a null streaming object, but the editors need it.
    if (!d->account->hasToken() || !d->streaming)
        return nullptr;
    // The editor writes each edit at once. The lists keep the expand button hidden and use the description page;
    // an editor that cannot be built leaves the row without an edit form.
    try {
        return d->createEditor();
    } catch (std::exception const&) {
        return nullptr;
    }
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_service_item.cpp"
