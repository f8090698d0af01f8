#pragma once

#include <QVector>
#include <QWidget>

#include <memory>

class QMouseEvent;

namespace core::facade {
class Facades;
class StreamingAccount;
} // namespace core::facade

namespace ui::dialogs {
class Header;
}

namespace ui::dialogs::rtmp_connect {

class BottomPanel;

// The streaming tab's content: a page stack of the destinations (a row per streaming service, the NDI output,
// then a row per custom server), the form a custom server is added or edited in, the stream description of one
// service, and the broadcast encoder's bit rates. It drives the tab's title bar and the bar under it to match the
// page shown, and writes nothing itself but a deleted custom server; the pages store what they save.
class RTMPServers : public QWidget
{
    Q_OBJECT

public:
    enum Page
    {
        ListPage = 0,
        ServerFormPage = 1,
        DescriptionPage = 2,
        EncoderPage = 3,
    };

    // The accounts give the service rows in their order.
    RTMPServers(ui::dialogs::Header* header, BottomPanel* panel, core::facade::Facades& facades,
                QVector<core::facade::StreamingAccount*> const& accounts);
    ~RTMPServers() override;

    // Opens the description page of the service row at that index, as its edit button does; an index outside the
    // service rows does nothing, and so does a request while another page than the list shows.
    void openServiceToEdit(int index);

    // The page shown, or being slid to.
    int currentPage() const;
    // The rows in list order: the services', then the custom servers'.
    QVector<QWidget*> serviceRows() const;
    QVector<QWidget*> customServerRows() const;
    // The NDI output's row; null when the build has none.
    QWidget* ndiRow() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
