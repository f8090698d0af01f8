#pragma once

#include "libcore/video/virtual_background/mode.h"

#include <QObject>
#include <QString>

namespace core::video::virtual_background {

// A layer's virtual-background switch as the user interface drives it. The int results are statuses: 0 done (also
// when nothing had to change), 2 refused because the components the configuration needs are missing here (the
// portrait-matting engine cannot run: its weights are not installed, or they failed to make an engine); a refused
// change changes nothing.
class IVirtualBackground : public QObject
{
    Q_OBJECT

public:
    ~IVirtualBackground() override = default;

    virtual int enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
    virtual int setMode(Mode mode) = 0;
    virtual Mode mode() const = 0;
    virtual int setUseChromakey(bool use) = 0;
    virtual bool isUseChromakey() const = 0;
    virtual int setBackground(QString const& path) = 0;
    virtual QString background() const = 0;
    virtual int setBackgroundImageBlurred(bool blurred) = 0;
    virtual bool isBackgroundImageBlurred() const = 0;

signals:
    void enabledChanged();
    void modeChanged();
    void useChromakeyChanged();
    void backgroundChanged();
    void backgroundImageBlurredChanged();
};

} // namespace core::video::virtual_background
