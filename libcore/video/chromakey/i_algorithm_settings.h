#pragma once

#include "libcore/video/chromakey/algorithm_type.h"

#include <QObject>

#include <memory>

namespace core::video::chromakey {

// What every keying algorithm's settings object offers; such objects always live in a std::shared_ptr.
class IAlgorithmSettings : public QObject, public std::enable_shared_from_this<IAlgorithmSettings>
{
    Q_OBJECT

public:
    ~IAlgorithmSettings() override = default;

    virtual AlgorithmType algorithmType() const = 0;
    virtual void popPickedColor() = 0;
    virtual bool hasPickedColors() const = 0;

signals:
    void hasPickedColorsChanged();
};

} // namespace core::video::chromakey
