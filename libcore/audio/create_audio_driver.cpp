/*
 * Makes the virtual audio device link if the configuration enables it, and otherwise, or on
 * failure, returns a null driver.
 */
#include "libcore/audio/driver/mac/driver.h"
#include "libcore/audio/driver/mac/null_driver.h"
#include "libcore/feature/feature_factory.h"
#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <exception>

namespace core::feature {

QSharedPointer<core::audio::IDriver> FeatureFactory::createAudioDriver(bool& failed) const
{
    failed = false;
    if (!m_config.virtualAudioDriverEnabled)
        return QSharedPointer<core::audio::IDriver>(new core::audio::NullDriver);
    // The constructor throws when its event descriptor or worker thread cannot be made. An absent
    // device is no failure here: the worker keeps retrying.
    try {
        return QSharedPointer<core::audio::IDriver>(new core::audio::Driver(m_config.virtualAudioDriverParameter));
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Audio)
            << "The link to the virtual audio device could not be made: " << error.what();
    }
    failed = true;
    return QSharedPointer<core::audio::IDriver>(new core::audio::NullDriver);
}

} // namespace core::feature
