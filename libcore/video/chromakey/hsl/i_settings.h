#pragma once

#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"

namespace core::video::chromakey::hsl {

// The HSL keying settings as the engines, the painters and the user interface see them. The getters are called on
// the render threads while the UI thread changes the values, so implementations keep them atomic; the change
// signals come on the thread of the setter.
class ISettings : public IAlgorithmSettings
{
    Q_OBJECT

public:
    // The setters have empty defaults only so that read-only stand-ins (a painter's test settings, say) need not
    // spell them out; the settings object overrides every one.
    virtual void setHueFilter(Filter const& filter) { (void)filter; }
    virtual Filter hueFilter() const = 0;
    virtual void setSaturationFilter(Filter const& filter) { (void)filter; }
    virtual Filter saturationFilter() const = 0;
    virtual void setLuminanceFilter(Filter const& filter) { (void)filter; }
    virtual Filter luminanceFilter() const = 0;
    // Pixels by which the opaque part of the keyed picture shrinks along its border.
    virtual void setShrinkCountours(int radius) { (void)radius; }
    virtual int shrinkCountours() const = 0;
    virtual void setSpillReductionEnabled(bool enabled) { (void)enabled; }
    virtual bool spillReductionEnabled() const = 0;

signals:
    void hueFilterChanged();
    void saturationFilterChanged();
    void luminanceFilterChanged();
    void shrinkCountoursChanged();
    void spillReductionEnabledChanged();
};

} // namespace core::video::chromakey::hsl
