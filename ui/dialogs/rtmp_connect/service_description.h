#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
class StreamingAccount;
} // namespace core::facade

namespace ui::dialogs::rtmp_connect {

class IDescriptionWidget;

// The streaming tab's page on which the stream of one service is described: the service's editor, in the mode
// that keeps edits in the form until the page is saved. Setting the service the editor is for already reloads it
// from the stored description; another service's editor takes its place. completed() says the page is done.
class ServiceDescription : public QWidget
{
    Q_OBJECT

public:
    explicit ServiceDescription(core::facade::Facades& facades);
    ~ServiceDescription() override;

    // Throws std::logic_error ("Unknown service type"), changing nothing, for an account of no known service.
    void setService(core::facade::StreamingAccount* account);
    core::facade::StreamingAccount* service() const;
    // The title bar's icon key of the service set; throws as setService for an unknown service, empty without one.
    QString serviceIcon() const;
    // Emits completed() when the editor stored the form; an editor that refuses keeps the page. False then.
    bool applyChanges();
    // Emits completed(); the editor keeps what was typed until the same service is set again.
    void cancel();

    // Null before the first setService.
    IDescriptionWidget* editor() const;
    // The page's loader of the user's Facebook destinations, made for the first Facebook editor and shared by the
    // later ones; null until then.
    QObject* facebookDestinations() const;

signals:
    void completed();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
