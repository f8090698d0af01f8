#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"

#include <memory>

namespace core::video::chromakey::yuv_ellipsoid {

// The stored state of a layer's YUV ellipsoid key: the current ellipsoid, softness, spill reduction, the picker
// type, the picked colours and the last automatic set-up's ellipsoid. Every finished fit of its analyzer becomes
// the current key.
//
// Threads: the ellipsoid, softness, spill reduction and picker type are atomics, read by the composing thread
// while the UI thread changes them. The picked colours and the autosetup ellipsoid, and every operation that
// changes them, belong to the UI thread, which also receives the fits (a fit that reaches another thread is posted
// to the UI thread). autosetup() may be called from any thread: it only queues a request with the analyzer.
// Locks: none of its own; the analyzer's mutex is never held while this object runs.
class Settings : public ISettings, public ISetupable, public AppSettingsObject
{
    Q_OBJECT

public:
    static std::shared_ptr<Settings> create();
    ~Settings() override;

    AlgorithmType algorithmType() const override;
    void popPickedColor() override;
    bool hasPickedColors() const override;

    EllipsoidDesc ellipsoidDesc() const override;
    void setEllipsoidDesc(EllipsoidDesc const& desc) override;
    void setSpillReduction(double value) override;
    double spillReduction() const override;
    void setSoftness(double value) override;
    double softness() const override;
    void setPickerType(PickerType type) override;
    PickerType pickerType() const override;

    bool isValid() const override;
    void onColorPicked(QColor const& color) override;
    void adjustByPickedColors() override;
    void resetPickedColors() override;
    void autosetup(QImage const& image) override;
    bool adjustByLastAutosetup() override;
    void resetAutosetup() override;

    void loadFromSettings() override;
    bool saveToSettings(bool save) override;

    // The stored name of a picker type; empty outside the enumeration.
    static QString pickerTypeName(PickerType type);

private:
    Settings();

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey::yuv_ellipsoid
