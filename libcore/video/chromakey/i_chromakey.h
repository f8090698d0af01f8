/*
 * Lets the user interface switch a layer's key, its blur, algorithm and set-up mode through one
 * abstract object. Values belonging to one algorithm are reached through the settings object it
 * hands out.
 */
#pragma once

#include "libcore/video/chromakey/algorithm_type.h"

#include <QObject>

#include <memory>

namespace core::video::chromakey {

// Enough for a shared_ptr return type; callers that use the settings include the full header.
class IAlgorithmSettings;

// A layer's chroma key as the user interface drives it.
class IChromakey : public QObject
{
    Q_OBJECT

public:
    ~IChromakey() override = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setBlurRadius(unsigned int radius) = 0;
    virtual unsigned int blurRadius() const = 0;
    virtual void setAlgorithmType(AlgorithmType type) = 0;
    virtual AlgorithmType currentAlgorithmType() const = 0;
    // Empty for an algorithm value outside the enumeration.
    virtual std::shared_ptr<IAlgorithmSettings> currentAlgorithmSettings() const = 0;
    virtual void setSetupMode(SetupMode mode) = 0;
    virtual SetupMode setupMode() const = 0;
    virtual void reset() = 0;
    virtual void resetSetupMode(SetupMode mode) = 0;
    virtual void setPipetteActivated(bool activated) = 0;
    virtual bool isPipetteActivated() const = 0;
    virtual void requestAutosetup() = 0;

signals:
    // The signals carry no value, so a slot reads it from the getter.
    void enabledChanged();
    void blurRadiusChanged();
    void algorithmChanged();
    void setupModeChanged();
};

} // namespace core::video::chromakey
