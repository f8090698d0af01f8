/*
 * Shows streaming destinations as rows, each following one stream, and swaps the list for a
 * sign-in message while no row is available. A click on a row's check box asks the facade to open
 * or close the stream; the facade's signals then lead back through onStatus() or follow() to
 * applyStreamState(), which alone changes a row's stored state. Rows report going live and closing
 * to the controls panel, which condenses them into one streaming flag and one empty flag and
 * signals when either flips. The outer panel picks its page from the empty flag and passes the
 * streaming signal on. Null facade pointers are accepted: the rows or connections that need them
 * are left out.
 */
#include "ui/dialogs/overlay/streaming_panel.h"

#include "core/facade/streaming.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/overlay/tools_parts.h"
#include "ui/dialogs/rtmp_connect/server_item_base.h"
#include "ui/dialogs/rtmp_connect/stream_check_box.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace ui::dialogs::overlay {

using common::types::DPIX;
using common::types::DPIY;

namespace {

QColor const toolsRowActiveFrame(QStringLiteral("#71924f"));
QColor const toolsRowIdleFrame(QStringLiteral("#4d4d4d"));
// The rows' texts of a stream on its way, translated in the streaming dialog's context.
char const* const toolsConnectingText = QT_TRANSLATE_NOOP("RtmpConnectDialog", "Connecting...");
// These stay untranslated here; setStatusText() translates them when shown and keeps the source
// text, so that a language change can translate it again.
char const* const toolsDisconnectingText = QT_TRANSLATE_NOOP("RtmpConnectDialog", "Disconnecting...");

} // namespace

class StreamingWidget::Impl
{
public:
    controls::SvgIconWidget* icon = nullptr;
    controls::PlainText* name = nullptr;
    controls::PlainText* status = nullptr;
    rtmp_connect::StreamCheckBox* checkBox = nullptr;
    QTimer durationTimer;
    // Starting as Closed means that a first applyStreamState(Closed) does nothing, and the row
    // keeps the look its constructor gave it.
    core::facade::BroadcastState state = core::facade::BroadcastState::Closed;
    bool highlighted = false;
    // True from the streamStateChanged(true) until its matching false, so listeners get the two
    // strictly in turn.
    bool liveSent = false;
    // The status is a running time while live: the row's own text otherwise.
    QString statusKey;
};

StreamingWidget::StreamingWidget(QString const& icon, QString const& name, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(DPIX(10), DPIY(6), DPIX(10), DPIY(6));
    layout->setSpacing(DPIX(8));
    d->icon = new controls::SvgIconWidget(icon, this);
    d->icon->setFixedSize(DPIX(24), DPIY(24));
    d->name = new controls::PlainText(name, this);
    d->name->setFont(fonts::regular(10));
    d->name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->status = new controls::PlainText(this);
    d->status->setFont(fonts::regular(9));
    d->status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->checkBox = new rtmp_connect::StreamCheckBox;
    d->checkBox->setParent(this);
    layout->addWidget(d->icon);
    layout->addWidget(d->name, 1);
    layout->addWidget(d->status);
    layout->addWidget(d->checkBox);
    setFixedHeight(DPIY(40));
    QColor const text = toolsForeground();
    d->name->setTextColor(text);
    d->status->setTextColor(text);

    d->durationTimer.setInterval(100);
    // duration() is virtual and is asked at each tick, so the time comes from the row kind's own
    // stream and is not counted here.
    connect(&d->durationTimer, &QTimer::timeout, this, [this] {
        d->status->setText(rtmp_connect::ServerItemBase::durationText(std::chrono::milliseconds(duration())));
    });
    connect(d->checkBox, &controls::BaseButton::clicked, this,
            [this] { emit checkBoxClicked(d->checkBox->isChecked()); });
}

StreamingWidget::~StreamingWidget() = default;

qint64 StreamingWidget::duration() const
{
    return 0;
}

bool StreamingWidget::isAvailable() const
{
    return true;
}

// Closing does not count, so the frame turns grey as soon as the stream starts to close, unless
// the row is highlighted.
bool StreamingWidget::isStreaming() const
{
    return d->state == core::facade::BroadcastState::Opening || d->state == core::facade::BroadcastState::Opened;
}

bool StreamingWidget::isChecked() const
{
    return d->checkBox->isChecked();
}

bool StreamingWidget::isCheckBoxEnabled() const
{
    return d->checkBox->isEnabled();
}

QString StreamingWidget::statusText() const
{
    return d->status->text();
}

QString StreamingWidget::name() const
{
    return d->name->text();
}

bool StreamingWidget::isHighlighted() const
{
    return d->highlighted;
}

// The hooks do nothing in the base. Each runs after the row's check box and status show the new
// state and before a streamStateChanged for it is sent.
void StreamingWidget::onStreamOpening() {}
void StreamingWidget::onStreamOpened() {}
void StreamingWidget::onStreamClosing() {}
void StreamingWidget::onStreamClosed() {}

// The single place where a stream state becomes check box, text, timer and signal. A usual run is
// Closed, Opening, Opened, Closing, Closed, with true sent at Opened and false at the last Closed;
// a stream that fails while Opening goes back to Closed and sends neither.
void StreamingWidget::applyStreamState(core::facade::BroadcastState state)
{
    // Callers report the state whenever something may have changed, so repeats are normal. Letting
    // them through would run the hooks again and reset the check box and text.
    if (state == d->state)
        return;
    d->state = state;
    switch (state) {
    case core::facade::BroadcastState::Opening:
        setCheckBoxState(true, false);
        setStatusText(QString::fromLatin1(toolsConnectingText));
        onStreamOpening();
        break;
    case core::facade::BroadcastState::Opened:
        setCheckBoxState(true, true);
        // With the key empty, a language change leaves the running time alone. The text is set
        // directly because setStatusText() would stop the timer and treat the time as a text to
        // translate.
        d->statusKey.clear();
        // Shown now, as the first tick comes 100 ms later.
        d->status->setText(rtmp_connect::ServerItemBase::durationText(std::chrono::milliseconds(duration())));
        d->durationTimer.start();
        onStreamOpened();
        // A stream that drops from Opened to Opening and comes back reaches this a second time;
        // the flag keeps true from being sent twice.
        if (!d->liveSent) {
            d->liveSent = true;
            emit streamStateChanged(true);
        }
        break;
    case core::facade::BroadcastState::Closing:
        d->durationTimer.stop();
        setCheckBoxState(false, false);
        setStatusText(QString::fromLatin1(toolsDisconnectingText));
        onStreamClosing();
        break;
    case core::facade::BroadcastState::Closed:
        d->durationTimer.stop();
        setCheckBoxState(false, true);
        setStatusText(QString());
        onStreamClosed();
        // Skipped when the stream never got as far as Opened.
        if (d->liveSent) {
            d->liveSent = false;
            emit streamStateChanged(false);
        }
        break;
    }
    // The frame's colour depends on isStreaming(), which may have changed with the state.
    update();
}

// Takes the untranslated text. The timer is stopped first, or its next tick would overwrite the
// text with a running time.
void StreamingWidget::setStatusText(QString const& text)
{
    d->durationTimer.stop();
    d->statusKey = text;
    // An empty text is not looked up but clears the label.
    d->status->setText(text.isEmpty() ? QString() : QCoreApplication::translate("RtmpConnectDialog", text.toUtf8()));
}

void StreamingWidget::setHighlighted(bool highlighted)
{
    if (d->highlighted == highlighted)
        return;
    d->highlighted = highlighted;
    update();
}

void StreamingWidget::setName(QString const& name)
{
    d->name->setText(name);
}

void StreamingWidget::setCheckBoxState(bool checked, bool enabled)
{
    d->checkBox->setChecked(checked);
    d->checkBox->setEnabled(enabled);
}

void StreamingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor const frame = d->highlighted || isStreaming() ? toolsRowActiveFrame : toolsRowIdleFrame;
    QPen pen(frame);
    pen.setWidthF(DPIX(1));
    painter.setPen(pen);
    auto const theme = common::currentTheme();
    painter.setBrush(theme ? theme->backgroundMiddle() : QColor(QStringLiteral("#2b2b2b")));
    // The stroke is centred on the rectangle's edge, so half of it would fall outside the widget
    // and be cut off. A pen 2 wide moves each side in by 1.
    qreal const inset = pen.widthF() / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), DPIX(4), DPIY(4));
}

void StreamingWidget::changeEvent(QEvent* event)
{
    // The key is empty while live and when there is no text, so a running timer is not stopped
    // here.
    if (event->type() == QEvent::LanguageChange && !d->statusKey.isEmpty())
        setStatusText(d->statusKey);
    QWidget::changeEvent(event);
}

// ---- service rows

namespace {

// Reduces the service's status to the four stream states: looking up the ingest and connecting
// both count as Opening. Without a default case, a compiler can warn about a status added later;
// until it is handled, it ends up as Closed.
core::facade::BroadcastState toolsStateOfStatus(core::facade::StreamingServiceStatus status)
{
    switch (status) {
    case core::facade::StreamingServiceStatus::Requesting:
    case core::facade::StreamingServiceStatus::Connecting:
        return core::facade::BroadcastState::Opening;
    case core::facade::StreamingServiceStatus::Streaming:
        return core::facade::BroadcastState::Opened;
    case core::facade::StreamingServiceStatus::Disconnecting:
        return core::facade::BroadcastState::Closing;
    case core::facade::StreamingServiceStatus::Idle:
        break;
    }
    return core::facade::BroadcastState::Closed;
}

} // namespace

StreamingService::StreamingService(core::facade::StreamingAccount* account, QString const& icon, QString const& name,
                                   QWidget* parent)
    : StreamingWidget(icon, name, parent), m_account(account)
{
    // Without an account nothing is connected, so onStatus() and onChecked(), which use m_account
    // unchecked, are not reached. The row then counts as signed out and the panel hides it.
    if (!m_account)
        return;
    connect(m_account, &core::facade::StreamingAccount::statusChanged, this, [this] { onStatus(); });
    connect(m_account, &core::facade::StreamingAccount::tokenStateChanged, this, [this](bool loggedIn) {
        // A lost token closes the row at once, without waiting for a status change. The signal
        // comes last, so that a listener finds the row already settled.
        if (!loggedIn) {
            setHighlighted(false);
            applyStreamState(core::facade::BroadcastState::Closed);
        }
        emit loginStateChanged(loggedIn);
    });
    connect(this, &StreamingWidget::checkBoxClicked, this, &StreamingService::onChecked);
    // Adopts a stream that is already under way. The call to duration() made from here reaches
    // this class's version, since the base part is complete.
    onStatus();
}

StreamingService::~StreamingService() = default;

qint64 StreamingService::duration() const
{
    return m_account ? m_account->durationMs() : 0;
}

bool StreamingService::isAvailable() const
{
    return isLoggedIn();
}

bool StreamingService::isLoggedIn() const
{
    return m_account && m_account->hasToken();
}

// Brings the row in line with the account's present status; run on each status signal and directly
// after a click has been acted on.
void StreamingService::onStatus()
{
    core::facade::StreamingServiceStatus const status = m_account->status();
    applyStreamState(toolsStateOfStatus(status));
    // A lookup that failed, or a stream that ended, leaves the row as it was before the check.
    if (status == core::facade::StreamingServiceStatus::Idle)
        setHighlighted(false);
}

void StreamingService::onChecked(bool checked)
{
    if (checked) {
        // The highlight and text answer the click before the account has reported anything.
        setHighlighted(true);
        setStatusText(QString::fromLatin1(toolsConnectingText));
        m_account->activateStream();
        // Read straight away, in case the call above has already changed the status.
        onStatus();
    } else {
        setStatusText(QString());
        setHighlighted(false);
        // Asked before deactivateStream(), which may change the answer. The box is locked while an
        // active stream shuts down and is enabled again when the row reaches Closed.
        if (m_account->isStreamActive())
            setCheckBoxState(false, false);
        m_account->deactivateStream();
        onStatus();
    }
}

// As for the other two services, a null facade becomes a null account, which gives a row that
// stays hidden.
FacebookStream::FacebookStream(core::facade::Streaming* streaming, QWidget* parent)
    : StreamingService(streaming ? &streaming->account(core::facade::StreamingService::Facebook) : nullptr,
                       QStringLiteral("RTMP/small/Facebook"),
                       QCoreApplication::translate("LoginDialog", "Facebook Live"), parent)
{}

YoutubeStream::YoutubeStream(core::facade::Streaming* streaming, QWidget* parent)
    : StreamingService(streaming ? &streaming->account(core::facade::StreamingService::YouTube) : nullptr,
                       QStringLiteral("RTMP/small/YouTube"), QCoreApplication::translate("LoginDialog", "YouTube Live"),
                       parent)
{}

TwitchStream::TwitchStream(core::facade::Streaming* streaming, QWidget* parent)
    : StreamingService(streaming ? &streaming->account(core::facade::StreamingService::Twitch) : nullptr,
                       QStringLiteral("RTMP/small/Twitch"), QCoreApplication::translate("LoginDialog", "Twitch.tv"),
                       parent)
{}

// ---- custom rows

CustomStream::CustomStream(core::facade::RtmpServer const& server, core::facade::Outputs* outputs, QWidget* parent)
    : StreamingWidget(QStringLiteral("RTMP/custom"), server.name, parent), m_server(server), m_outputs(outputs)
{
    // Without outputs the click is not connected either, so onChecked() can use m_outputs
    // unchecked.
    if (!m_outputs)
        return;
    // The list signal covers streams being added or removed; the one below covers a state change
    // and is ignored for other servers' streams.
    connect(m_outputs, &core::facade::Outputs::broadcastStreamsChanged, this, &CustomStream::follow);
    connect(m_outputs, &core::facade::Outputs::broadcastStreamStateChanged, this, [this](QString const& uid) {
        if (uid.compare(m_server.uid, Qt::CaseInsensitive) == 0)
            follow();
    });
    connect(this, &StreamingWidget::checkBoxClicked, this, &CustomStream::onChecked);
    follow();
}

CustomStream::~CustomStream() = default;

core::facade::RtmpServer CustomStream::server() const
{
    return m_server;
}

// On false, *found is left as the caller passed it.
bool CustomStream::findStream(core::facade::BroadcastStreamInfo* found) const
{
    if (!m_outputs)
        return false;
    for (auto const& stream : m_outputs->broadcastStreams()) {
        if (stream.uid.compare(m_server.uid, Qt::CaseInsensitive) == 0) {
            *found = stream;
            return true;
        }
    }
    return false;
}

qint64 CustomStream::duration() const
{
    core::facade::BroadcastStreamInfo stream;
    return findStream(&stream) ? stream.durationMs : 0;
}

// A stream missing from the list counts as Closed, so removing a live one also ends the row's
// running time and sends streamStateChanged(false).
void CustomStream::follow()
{
    core::facade::BroadcastStreamInfo stream;
    core::facade::BroadcastState const state =
        findStream(&stream) ? stream.state : core::facade::BroadcastState::Closed;
    applyStreamState(state);
    if (state == core::facade::BroadcastState::Closed)
        setHighlighted(false);
}

void CustomStream::onChecked(bool checked)
{
    if (checked) {
        setStatusText(QString::fromLatin1(toolsConnectingText));
        setHighlighted(true);
        // Listed again from the stored server, so that an edited address or key is the one that is opened.
        m_outputs->registerBroadcastServer(m_server.uid);
        if (!m_outputs->openBroadcast(m_server.uid)) {
            setHighlighted(false);
            // The refused row normally still has the state Closed, and applying Closed alone would
            // return early and leave "Connecting..." and the checked box. Passing through Opening
            // makes it a real change, so the Closed branch unchecks the box and clears the text.
            applyStreamState(core::facade::BroadcastState::Opening);
            applyStreamState(core::facade::BroadcastState::Closed);
        }
        // Picks up the state that openBroadcast() may have left in the list.
        follow();
    } else {
        setStatusText(QString());
        setHighlighted(false);
        core::facade::BroadcastStreamInfo stream;
        if (findStream(&stream)) {
            // Locked until the stream is reported closed, so that a second click cannot arrive in
            // between.
            setCheckBoxState(false, false);
            m_outputs->closeBroadcast(m_server.uid);
        }
        follow();
    }
}

// ---- panels

class MessagePanel::Impl
{
public:
    controls::PlainText* label = nullptr;
};

MessagePanel::MessagePanel(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(DPIX(12), DPIY(10), DPIX(12), DPIY(10));
    d->label = new controls::PlainText(this);
    d->label->setWordWrap(true);
    d->label->setAlignment(Qt::AlignCenter);
    d->label->setFont(fonts::regular(10));
    d->label->setTextColor(toolsForeground());
    layout->addWidget(d->label);
    // The constructor sends itself a language change, so the text is put together in one place,
    // changeEvent().
    QEvent change(QEvent::LanguageChange);
    changeEvent(&change);
}

MessagePanel::~MessagePanel() = default;

QString MessagePanel::text() const
{
    return d->label->text();
}

void MessagePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The three parts are separate entries in the translation files and are joined by line
        // breaks only after translation.
        d->label->setText(
            QCoreApplication::translate("GameOverlayDialog", "You are not logged in.") + QLatin1Char('\n') +
            QCoreApplication::translate("GameOverlayDialog", "Please go to Settings to log into your Facebook,") +
            QLatin1Char('\n') + QCoreApplication::translate("GameOverlayDialog", "YouTube or Twitch account."));
    }
    QWidget::changeEvent(event);
}

// Keeps the rows and the two flags last reported. The row pointers own nothing: the rows are child
// widgets of the owner, which deletes them.
class ControlsPanel::Impl
{
public:
    ControlsPanel* owner = nullptr;
    core::facade::Outputs* outputs = nullptr;
    core::facade::RtmpServers* servers = nullptr;
    QVBoxLayout* layout = nullptr;
    std::vector<StreamingService*> services;
    std::vector<CustomStream*> customs;
    bool empty = true;
    bool streaming = false;

    // Builds a fresh list on each call, so changing it does not affect the panel.
    std::vector<StreamingWidget*> rows() const
    {
        std::vector<StreamingWidget*> all(services.begin(), services.end());
        all.insert(all.end(), customs.begin(), customs.end());
        return all;
    }

    void watch(StreamingWidget* row)
    {
        connect(row, &StreamingWidget::streamStateChanged, owner, [this] { refreshStreaming(); });
    }

    void rebuildCustomRows()
    {
        for (CustomStream* row : customs) {
            layout->removeWidget(row);
            row->hide();
            // Deleted once control is back in the event loop, because this may run while one of
            // the row's own signals is being handled. It is hidden above for the time until then,
            // and clearing the list keeps it out of the flags.
            row->deleteLater();
        }
        customs.clear();
        if (servers) {
            for (auto const& server : servers->servers()) {
                auto* const row = new CustomStream(server, outputs, owner);
                watch(row);
                layout->addWidget(row);
                customs.push_back(row);
            }
        }
        refreshRows();
        // Each new row has read its stream's state in its constructor, before watch() was
        // connected, so a live stream's signal went unheard. Recomputing here catches it; a stream
        // that stays live through the rebuild leaves the flag true and nothing is sent.
        refreshStreaming();
    }

    // Shows or hides each row and reports when the list turns empty or stops being so. Custom rows
    // keep the base's isAvailable(), which is true, so a single custom server makes the panel
    // non-empty even with all services signed out.
    void refreshRows()
    {
        bool nowEmpty = true;
        for (StreamingWidget* row : rows()) {
            row->setVisible(row->isAvailable());
            nowEmpty = nowEmpty && !row->isAvailable();
        }
        if (nowEmpty != empty) {
            // Stored before the signal, because the receiver reads isEmpty() and not the argument.
            empty = nowEmpty;
            emit owner->panelStateChanged(empty);
        }
    }

    // Looks at the whole list, since one row that closes does not end streaming while another is
    // still opening or live: with two rows live, the first to close sends nothing.
    void refreshStreaming()
    {
        bool now = false;
        for (StreamingWidget* row : rows())
            now = now || row->isStreaming();
        if (now != streaming) {
            streaming = now;
            emit owner->streamingStateChanged(now);
        }
    }
};

ControlsPanel::ControlsPanel(core::facade::Outputs* outputs, core::facade::Streaming* streaming,
                             core::facade::RtmpServers* servers, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->outputs = outputs;
    d->servers = servers;
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(DPIX(8), DPIY(8), DPIX(8), DPIY(8));
    d->layout->setSpacing(DPIY(6));
    if (streaming) {
        d->services = {new FacebookStream(streaming, this), new YoutubeStream(streaming, this),
                       new TwitchStream(streaming, this)};
        for (StreamingService* row : d->services) {
            d->layout->addWidget(row);
            d->watch(row);
            // Signing in or out changes isAvailable(), so the rows are shown or hidden anew.
            connect(row, &StreamingService::loginStateChanged, this, [this] { d->refreshRows(); });
        }
    }
    if (servers)
        connect(servers, &core::facade::RtmpServers::serversChanged, this, [this] { d->rebuildCustomRows(); });
    // The first decision is sent too, so the panel that shows it follows from the start.
    d->empty = false;
    // Runs with a null servers too: it then adds no rows but still works out both flags for the
    // service rows.
    d->rebuildCustomRows();
}

ControlsPanel::~ControlsPanel() = default;

bool ControlsPanel::isStreaming() const
{
    return d->streaming;
}

bool ControlsPanel::isEmpty() const
{
    return d->empty;
}

// With rows at 0, 5000 and 12000 ms the result is 12000; without rows it is 0.
qint64 ControlsPanel::duration() const
{
    qint64 longest = 0;
    for (StreamingWidget* row : d->rows())
        longest = std::max(longest, row->duration());
    return longest;
}

std::vector<StreamingWidget*> ControlsPanel::rows() const
{
    return d->rows();
}

StreamingPanel::StreamingPanel(core::facade::Outputs* outputs, core::facade::Streaming* streaming,
                               core::facade::RtmpServers* servers, QWidget* parent)
    : QWidget(parent)
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_message = new MessagePanel(this);
    m_controls = new ControlsPanel(outputs, streaming, servers, this);
    layout->addWidget(m_message);
    layout->addWidget(m_controls);
    connect(m_controls, &ControlsPanel::panelStateChanged, this, &StreamingPanel::choosePage);
    connect(m_controls, &ControlsPanel::streamingStateChanged, this, &StreamingPanel::streamingStateChanged);
    // The controls panel settled its flags during its own construction, before these connections
    // existed, so the first page is chosen by a direct call.
    choosePage();
}

StreamingPanel::~StreamingPanel() = default;

bool StreamingPanel::isStreaming() const
{
    return m_controls->isStreaming();
}

qint64 StreamingPanel::duration() const
{
    return m_controls->duration();
}

bool StreamingPanel::isShowingMessage() const
{
    // isHidden() tells whether the message itself was hidden, so the answer is right even while
    // the window around it is not shown; isVisible() would be false then.
    return !m_message->isHidden();
}

ControlsPanel* StreamingPanel::controls() const
{
    return m_controls;
}

MessagePanel* StreamingPanel::message() const
{
    return m_message;
}

// Exactly one of the two pages is left shown, and the panel is then resized because their heights
// differ.
void StreamingPanel::choosePage()
{
    bool const empty = m_controls->isEmpty();
    m_message->setVisible(empty);
    m_controls->setVisible(!empty);
    adjustSize();
}

} // namespace ui::dialogs::overlay

#include "moc_streaming_panel.cpp"
