#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Encoder;
}

namespace ui::settings::view::codec {
class SettingsWidget;
}

namespace ui::dialogs::rtmp_connect {

// The streaming tab's page of the broadcast encoder's bit rates. The form is made on the first load() and kept:
// what was typed and not saved stays in it until it is saved or the dialog goes. completed() says the page is done.
class StreamSettings : public QWidget
{
    Q_OBJECT

public:
    // Null encoder: the page stays empty.
    explicit StreamSettings(core::facade::Encoder* encoder);
    ~StreamSettings() override;

    // The first call makes the form from the stored values; later calls do nothing.
    void load();
    // Stores the form's values and emits completed(); a video bit rate out of bounds stores nothing and keeps the
    // page. False then, and without a form.
    bool applyChanges();
    // Emits completed(); nothing is stored.
    void cancel();

    // Null before the first load().
    ui::settings::view::codec::SettingsWidget* form() const;

signals:
    void completed();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
