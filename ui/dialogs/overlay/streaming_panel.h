#pragma once

#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace core::facade {
class Streaming;
class StreamingAccount;
} // namespace core::facade

namespace ui::controls {
class PlainText;
class SvgIconWidget;
} // namespace ui::controls

namespace ui::dialogs::rtmp_connect {
class StreamCheckBox;
}

namespace ui::dialogs::overlay {

// One streaming destination of the tools window: its icon, its name, a status text and the streaming dialog's
// stream check box, in a frame drawn green while the row is highlighted or its stream opens or is live, grey
// otherwise. The row kinds drive the stream; the base shows the stream's states:
//   Opening: check box disabled and checked, "Connecting...";
//   Opened: enabled and checked, the running time every 100 ms; streamStateChanged(true) once until Closed;
//   Closing: disabled and unchecked, "Disconnecting...";
//   Closed: enabled and unchecked, no text; streamStateChanged(false) when true was sent.
// Interface thread only.
class StreamingWidget : public QWidget
{
    Q_OBJECT

public:
    StreamingWidget(QString const& icon, QString const& name, QWidget* parent = nullptr);
    ~StreamingWidget() override;

    // Milliseconds live; 0 in the base.
    virtual qint64 duration() const;
    // Whether the row belongs in the list now (a service row only while its service is signed in).
    virtual bool isAvailable() const;

    // Some stream of the row opens or is live.
    bool isStreaming() const;
    bool isChecked() const;
    bool isCheckBoxEnabled() const;
    QString statusText() const;
    QString name() const;
    bool isHighlighted() const;

signals:
    void checkBoxClicked(bool checked);
    void streamStateChanged(bool live);

protected:
    virtual void onStreamOpening();
    virtual void onStreamOpened();
    virtual void onStreamClosing();
    virtual void onStreamClosed();

    // Moves the row to the stream's state (the table above); the same state again does nothing.
    void applyStreamState(core::facade::BroadcastState state);
    void setStatusText(QString const& text);
    void setHighlighted(bool highlighted);
    void setName(QString const& name);
    void setCheckBoxState(bool checked, bool enabled);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// A streaming service's row (Facebook, YouTube, Twitch): shown only while the service has a token; checking it
// looks the ingest up and opens the service's stream, unchecking closes it.
class StreamingService : public StreamingWidget
{
    Q_OBJECT

public:
    StreamingService(core::facade::StreamingAccount* account, QString const& icon, QString const& name,
                     QWidget* parent = nullptr);
    ~StreamingService() override;

    qint64 duration() const override;
    bool isAvailable() const override;
    bool isLoggedIn() const;

signals:
    void loginStateChanged(bool loggedIn);

private:
    void onStatus();
    void onChecked(bool checked);

    core::facade::StreamingAccount* const m_account;
};

class FacebookStream : public StreamingService
{
    Q_OBJECT

public:
    explicit FacebookStream(core::facade::Streaming* streaming, QWidget* parent = nullptr);
};

class YoutubeStream : public StreamingService
{
    Q_OBJECT

public:
    explicit YoutubeStream(core::facade::Streaming* streaming, QWidget* parent = nullptr);
};

class TwitchStream : public StreamingService
{
    Q_OBJECT

public:
    explicit TwitchStream(core::facade::Streaming* streaming, QWidget* parent = nullptr);
};

// A custom RTMP server's row: it keeps a copy of the server and finds its broadcast stream by the uid (any letter
// case) each time it looks.
class CustomStream : public StreamingWidget
{
    Q_OBJECT

public:
    CustomStream(core::facade::RtmpServer const& server, core::facade::Outputs* outputs, QWidget* parent = nullptr);
    ~CustomStream() override;

    qint64 duration() const override;
    core::facade::RtmpServer server() const;

private:
    void follow();
    void onChecked(bool checked);
    bool findStream(core::facade::BroadcastStreamInfo* found) const;

    core::facade::RtmpServer const m_server;
    core::facade::Outputs* const m_outputs;
};

// What the panel shows while no destination can be streamed to: the user is asked to sign in.
class MessagePanel : public QWidget
{
    Q_OBJECT

public:
    explicit MessagePanel(QWidget* parent = nullptr);
    ~MessagePanel() override;

    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The destinations: the three services' rows, then one row per custom RTMP server, rebuilt when the stored list
// changes.
class ControlsPanel : public QWidget
{
    Q_OBJECT

public:
    ControlsPanel(core::facade::Outputs* outputs, core::facade::Streaming* streaming,
                  core::facade::RtmpServers* servers, QWidget* parent = nullptr);
    ~ControlsPanel() override;

    // Some row is streaming.
    bool isStreaming() const;
    // Every row is left out.
    bool isEmpty() const;
    // The largest duration among the rows.
    qint64 duration() const;
    // In order; the custom rows after the services'.
    std::vector<StreamingWidget*> rows() const;

signals:
    void streamingStateChanged(bool streaming);
    void panelStateChanged(bool empty);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The message panel while the controls panel is empty, else the controls panel.
class StreamingPanel : public QWidget
{
    Q_OBJECT

public:
    StreamingPanel(core::facade::Outputs* outputs, core::facade::Streaming* streaming,
                   core::facade::RtmpServers* servers, QWidget* parent = nullptr);
    ~StreamingPanel() override;

    bool isStreaming() const;
    qint64 duration() const;
    bool isShowingMessage() const;
    ControlsPanel* controls() const;
    MessagePanel* message() const;

signals:
    void streamingStateChanged(bool streaming);

private:
    void choosePage();

    ControlsPanel* m_controls;
    MessagePanel* m_message;
};

} // namespace ui::dialogs::overlay
