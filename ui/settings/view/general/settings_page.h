#pragma once

#include <QWidget>
#include <memory>

namespace core::facade {
class Facades;
}
namespace ui {
struct Services;
}

namespace ui::settings::view::general {

// The General settings page: language and right-to-left text, the day/night switch, start-up, notification and
// window options, the render back-end with its status, GPU buffering and device, and links to the About dialog and
// the help centre. Every choice is stored at once through its presenter; the back-end and the device ask for a
// restart first. The objects it is given may be null (a page built alone): it then stores nothing.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    SettingsPage(core::facade::Facades* core, ui::Services const& services, QWidget* parent = nullptr);
    ~SettingsPage() override;

    void reloadVirtualWebcamsList();

signals:
    void virtualWebcamCreationRequested();
    void virtualWebcamEditRequested(QString const& webcamName);
    void needShowWidgetToUser(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::general
