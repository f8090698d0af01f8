#pragma once

#include <QMetaType>

namespace ui::tools::virtual_background::chromakey {

// The keying algorithms a layer's chroma key offers, with the engine's numbers, so that the presenter hands them
// on unchanged.
enum class AlgorithmType : int
{
    YuvEllipsoid = 0,
    Hsl = 1,
};

// The algorithm a chroma key starts with, and the one the settings report while none is chosen.
constexpr AlgorithmType defaultAlgorithmType()
{
    return AlgorithmType::Hsl;
}

// How the key colour is found: set up automatically from the picture, or picked by the user from the preview.
enum class SetupMode : int
{
    Automatic = 0,
    ColorPicker = 1,
};

} // namespace ui::tools::virtual_background::chromakey

Q_DECLARE_METATYPE(ui::tools::virtual_background::chromakey::AlgorithmType)
Q_DECLARE_METATYPE(ui::tools::virtual_background::chromakey::SetupMode)
