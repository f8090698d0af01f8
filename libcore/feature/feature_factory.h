#pragma once

#include "libcore/feature/config.h"

#include <QSharedPointer>

#include <memory>

namespace core::audio {
class IDriver;
}

namespace core::feature {

class IFeatureVideoDevice;
class IUIFeatureManager;
class FeatureVideoDevice;
class UIFeatureManager;

// Hands out the objects made from one configuration.
class FeatureFactory
{
public:
    explicit FeatureFactory(Config const& config);
    ~FeatureFactory();

    FeatureFactory(FeatureFactory const&) = delete;
    FeatureFactory& operator=(FeatureFactory const&) = delete;

    std::shared_ptr<IFeatureVideoDevice const> videoDevice() const;
    std::shared_ptr<IUIFeatureManager const> uiFeatureManager() const;
    // The link to the virtual audio device when the configuration enables it, else the driver that drops every
    // block. failed is set when the link was wanted but could not be made (the dropping driver comes instead).
    // Defined with the audio engine (vz_audio_core), the only caller, so that the features do not depend on it.
    QSharedPointer<core::audio::IDriver> createAudioDriver(bool& failed) const;

private:
    Config m_config;
    std::shared_ptr<FeatureVideoDevice const> m_videoDevice;
    std::shared_ptr<UIFeatureManager const> m_uiFeatureManager;
};

} // namespace core::feature
