#pragma once

#include <QObject>

namespace core::video::portrait_matting {

// A layer's portrait matting as the user interface drives it.
class IEffect : public QObject
{
    Q_OBJECT

public:
    enum FilterMode : int
    {
        Remove = 0, // the background source's picture, or transparency without one
        Blur = 1,
    };

    ~IEffect() override = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual FilterMode mode() const = 0;
    virtual void setMode(FilterMode mode) = 0;
    virtual int blurPower() const = 0;
    virtual void setBlurPower(int power) = 0;
    virtual int alphaDilationPower() const = 0;
    virtual void setAlphaDilationPower(int power) = 0;
    virtual int maxBlurPower() const = 0;
    virtual int maxAlphaDilationPower() const = 0;
    virtual int minAlphaDilationPower() const = 0;

signals:
    void enabledChanged();
    void filterModeChanged();
    void blurPowerChanged();
    void dilationPowerChanged();
    void initializationFailed();
};

} // namespace core::video::portrait_matting
