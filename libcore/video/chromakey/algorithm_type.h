#pragma once

#include <QMetaType>
#include <QString>

namespace core::video::chromakey {

// The keying algorithms of a layer; the names are what the settings tree stores.
enum class AlgorithmType : int
{
    yuv_ellipsoid = 0,
    hsl_keying = 1,
};

// How the key colours are found.
enum class SetupMode : int
{
    autosetup = 0, // from the picture
    picker = 1,    // the user picks key colours with the pipette
};

// Empty for a value outside the enumeration.
QString algorithmTypeToString(AlgorithmType type);
// Exact match only; any other text, the empty one included, gives hsl_keying.
AlgorithmType algorithmTypeFromString(QString const& name);
AlgorithmType defaultAlgorithmType();

QString setupModeToName(SetupMode mode);
// Only the exact autosetup name gives autosetup.
SetupMode setupModeFromName(QString const& name);
SetupMode defaultSetupMode();

} // namespace core::video::chromakey

Q_DECLARE_METATYPE(core::video::chromakey::AlgorithmType)
