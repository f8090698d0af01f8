#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::audio {

// The tool panel of one microphone of the mix (named by the Audio facade's ID): a header with the back button and
// the microphone's name, the sync offset that delays its sound by 0 to 10,000 ms in steps of 10 ms with the delay
// in force written beside it, and its voice effect rows. It edits the microphone through the facade and follows
// what the engine reports, so that it shows the stored values whatever changed them. Without facades it shows
// nothing and drives nothing.
class DeviceSettings : public QWidget
{
    Q_OBJECT

public:
    DeviceSettings(core::facade::Facades* core, QString const& microphoneId, QWidget* parent = nullptr);
    ~DeviceSettings() override;

    QString microphoneId() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
