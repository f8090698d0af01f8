#pragma once

#include "core/facade/outputs.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace core::facade {
class Audio;
class Facades;
class Settings;
class Telemetry;
struct TelemetrySample;
} // namespace core::facade

namespace ui::common {
class SvgIcon;
}

namespace ui::controls {
class PlainText;
}

#include "ui/controls/base_button.h"

namespace ui::dialogs::overlay {

class StreamingPanel;

// The text colour of the tools window's labels in the theme in force.
QColor toolsForeground();

// The engine's live figures under the tools window's title: "FPS", "CPU", "RAM" and "RES", refilled on every
// telemetry sample (it starts the sampling, once a second, as it is made).
class TelemetryBar : public QWidget
{
    Q_OBJECT

public:
    TelemetryBar(core::facade::Telemetry* telemetry, core::facade::Settings* settings, QWidget* parent = nullptr);
    ~TelemetryBar() override;

    // Bytes with the unit "B", divided by 1024 while at least 1024 and a larger unit remains ("KB", "MB", "GB",
    // "TB"): the whole number followed by the unit, no space ("1023B", "1KB").
    static QString memoryText(std::uint64_t bytes);

    // The four texts as shown, in order.
    QStringList texts() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The tools window's title bar: the application icon, the title ("Streaming" while streaming, else "Recording"
// while recording, else "Vezmora"), the telemetry bar under it, a settings button and a close button.
class Header : public QWidget
{
    Q_OBJECT

public:
    Header(core::facade::Telemetry* telemetry, core::facade::Settings* settings, QWidget* parent = nullptr);
    ~Header() override;

    QString title() const;
    TelemetryBar* telemetryBar() const;

public slots:
    void onStreamingStateChanged(bool streaming);
    void onRecordingStateChanged(bool recording);

signals:
    void settingsClicked();
    void closeClicked();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// A large button of the tools window: an icon over a caption, and a hover highlight that can be locked on.
class CaptionedButton : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    CaptionedButton(QString const& icon, QWidget* parent = nullptr);
    ~CaptionedButton() override;

    QString caption() const;
    void setCaption(QString const& caption);
    // A theme icon key.
    void setIcon(QString const& icon);
    // Which of the icon's pictures shows (its state id).
    void setIconState(int id);
    void lockHover(bool locked);
    bool isHoverLocked() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The four buttons (Stream, Record, Snapshot, Sound) over the streaming panel, which the stream button shows and
// hides.
class Tabs : public QWidget
{
    Q_OBJECT

public:
    explicit Tabs(core::facade::Facades* facades, QWidget* parent = nullptr);
    ~Tabs() override;

    CaptionedButton* streamButton() const;
    CaptionedButton* recordButton() const;
    CaptionedButton* snapshotButton() const;
    CaptionedButton* soundButton() const;
    StreamingPanel* streamingPanel() const;

signals:
    void streamingStateChanged(bool streaming);
    void recordingStateChanged(bool recording);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::overlay
