#pragma once

#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"

namespace core::video::chromakey::yuv_ellipsoid {

// The YUV ellipsoid key as the engines, the painters and the user interface see it. The getters are called on the
// render threads while the UI thread changes the values, so implementations keep them atomic.
class ISettings : public IAlgorithmSettings
{
    Q_OBJECT

public:
    // How picked colours are used; only the incremental picker collects them.
    enum PickerType : int
    {
        statistical = 0,
        semistatistical = 1,
        incremental = 2,
    };

    virtual EllipsoidDesc ellipsoidDesc() const = 0;
    // The setters and the picker type have empty defaults only so that read-only stand-ins (a painter's test
    // settings, say) need not spell them out; the settings object overrides every one.
    virtual void setEllipsoidDesc(EllipsoidDesc const& desc) { (void)desc; }
    virtual void setSpillReduction(double value) { (void)value; }
    virtual double spillReduction() const = 0;
    virtual void setSoftness(double value) { (void)value; }
    virtual double softness() const = 0;
    virtual void setPickerType(PickerType type) { (void)type; }
    virtual PickerType pickerType() const { return incremental; }

signals:
    void ellipsoidDescChanged();
    void spillReductionChanged();
    void softnessChanged();
    void pickerTypeChanged();
};

} // namespace core::video::chromakey::yuv_ellipsoid
