#pragma once

#include "ui/dialogs/rtmp_connect/i_description_widget.h"

#include <QMap>
#include <QString>

#include <memory>

namespace core::facade {
class Streaming;
}

namespace ui::dialogs::rtmp_connect {

// The form that describes the Twitch stream: its title, the game played and the ingest server. It edits the stored
// Twitch description of the streaming facade and nothing else. twitchServers (name to RTMP address) are the
// servers the Twitch service knows; without any, the server box asks the web service itself.
//
// Interface thread only. The streaming facade outlives the editor.
class TwitchEditWidget : public IDescriptionWidget
{
    Q_OBJECT

public:
    TwitchEditWidget(bool deferredApply, core::facade::Streaming* streaming,
                     QMap<QString, QString> const& twitchServers);
    ~TwitchEditWidget() override;

    // 2.
    int serviceType() const override;
    bool applyChanges() override;
    void reset() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
