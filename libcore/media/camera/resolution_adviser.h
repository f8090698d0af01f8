#pragma once

#include <QSize>
#include <QString>
#include <QVector>

namespace core::media::camera {

// Chooses which of a camera's capture sizes to use. The base choice is the first size.
class ResolutionAdviser
{
public:
    virtual ~ResolutionAdviser() = default;
    // The index of the chosen entry of sizes.
    virtual int chooseResolution(QString const& cameraName, QVector<QSize> const& sizes);
};

} // namespace core::media::camera
