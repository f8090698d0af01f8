#pragma once

#include "libcore/settings/general.h"
#include "libcore/settings/remote_control.h"

#include <QObject>
#include <QString>

#include <atomic>

namespace core::settings {

// The cache of the group's values, with the API settings it owns. Every value is read once, at construction;
// afterwards only the setters change the cache, each after its value has been stored.
class General::Impl : public QObject
{
public:
    explicit Impl(General* owner);

    General* const q;

    bool autoStart = false;
    bool notificationAboutNewVersion = true;
    bool htmlNotifications = true;
    bool showOverlayWhenHidden = false;
    bool rightToLeftText = false;
    std::atomic<int> gpuBuffersCount{0};
    core::misc::language::Type language = core::misc::language::English;
    core::video::RenderType videoRenderType = core::video::RenderType::Automatic;
    QString renderingDevice;
    Api api;
    bool asynchronous = false;
    QString virtualWebcamName;
    bool forceDriverOutputResolution = false;
};

} // namespace core::settings
