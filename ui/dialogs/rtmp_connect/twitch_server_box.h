#pragma once

#include "ui/controls/combo_box/combo_box.h"

#include <QMap>
#include <QString>

#include <memory>

namespace core::facade {
class Streaming;
}

namespace ui::dialogs::rtmp_connect {

// The drop-down of Twitch ingest servers: each row shows a server's name and carries its RTMP address as data, in
// name order. The list comes from the editor (what the Twitch service knows) or from the web service, and a
// process-wide cache keeps the last list of the signed-in Twitch account for the boxes built later; a list is
// never shown for another account. A click on an empty box asks for the list, at most once per 1.5 s.
// The box stores nothing; its editor keeps the choice.
//
// Interface thread only. The streaming facade outlives the box.
class TwitchServerBox : public ui::controls::ComboBox
{
    Q_OBJECT

public:
    // servers: name to RTMP address.
    TwitchServerBox(core::facade::Streaming* streaming, QMap<QString, QString> const& servers);
    ~TwitchServerBox() override;

    // Asks the web service for the server list now.
    void requestServers();

protected:
    void clickEvent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
