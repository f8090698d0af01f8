#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/i_setupable.h"

#include <QRgb>
#include <QVector>

#include <memory>

namespace core::video::chromakey::hsl {

// The persistent settings of HSL keying: three range filters, the shrink radius and spill reduction, set up from
// colours picked with the pipette or automatically from a frame.
//
// Threads: the UI thread owns the object: it alone calls the setters, the picker operations, loading and saving,
// and it alone touches the picked colours and the last autosetup filters. The filters, the shrink radius and the
// spill flags are atomics, read by the render threads while the UI thread writes them. autosetup() may be called
// on any thread: it computes there and posts the result to the UI thread, holding only a weak reference, so a task
// that finds the object gone does nothing. No lock is held across store I/O or signals.
class Settings : public ISettings, public ISetupable, public core::AppSettingsObject
{
    Q_OBJECT

public:
    // Settings objects always live in a std::shared_ptr; shared_from_this works on the result.
    static std::shared_ptr<Settings> create();
    ~Settings() override;

    AlgorithmType algorithmType() const override;
    void popPickedColor() override;
    bool hasPickedColors() const override;

    void setHueFilter(Filter const& filter) override;
    Filter hueFilter() const override;
    void setSaturationFilter(Filter const& filter) override;
    Filter saturationFilter() const override;
    void setLuminanceFilter(Filter const& filter) override;
    Filter luminanceFilter() const override;
    void setShrinkCountours(int radius) override;
    int shrinkCountours() const override;
    // Also ends spill reduction following the set-up mode: from now on it stays as the user set it.
    void setSpillReductionEnabled(bool enabled) override;
    bool spillReductionEnabled() const override;

    bool isValid() const override;
    void onColorPicked(QColor const& color) override;
    void adjustByPickedColors() override;
    void resetPickedColors() override;
    // A frame without screen colours changes nothing.
    void autosetup(QImage const& image) override;
    bool adjustByLastAutosetup() override;
    void resetAutosetup() override;

    // Keeps the filters as the last automatic set-up's and writes them in one transaction.
    void setAutosetupFilters(Filter const& hue, Filter const& saturation, Filter const& luminance);
    QVector<QRgb> pickedColors() const;
    // Spill reduction follows the set-up mode (on after an automatic set-up, off after picked colours).
    bool spillReductionUsesStandard() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    Settings();

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Registers the filter and the picked-colour list with Qt's meta-type system and their stream operators, so that
// the settings store can keep them in QVariants. Idempotent and thread-safe; the first Settings calls it.
void registerSettingsMetaTypes();

} // namespace core::video::chromakey::hsl
