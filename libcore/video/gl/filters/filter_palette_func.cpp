/*
 * Scales the integer settings of a palette to floats and writes them to the uniforms of the
 * palette shader. The constructor registers the uniforms by name and setPalette finds them again
 * by the same names, so both must use the constants below.
 */
#include "libcore/video/gl/filters/filter_palette_func.h"

#include "libcore/video/gl/uniform.h"
#include "libcore/video/palette.h"

namespace core::gl {

namespace {

QString const paletteBrightness = QStringLiteral("vz_video_layer_palette_brightness");
QString const paletteContrast = QStringLiteral("vz_video_layer_palette_contrast");
QString const paletteSaturation = QStringLiteral("vz_video_layer_palette_saturation");
QString const paletteRed = QStringLiteral("vz_video_layer_palette_red_intensity");
QString const paletteGreen = QStringLiteral("vz_video_layer_palette_green_intensity");
QString const paletteBlue = QStringLiteral("vz_video_layer_palette_blue_intensity");

} // namespace

FilterPaletteFunc::FilterPaletteFunc() : FilterFragmentFunc(QStringLiteral("vz_video_layer_palette"))
{
    readSourceFile(QStringLiteral(":/shaders/filters/palette.fsh"));
    // Zero is neutral for the plain offsets but not for contrast, whose neutral value is 1, so
    // setPalette has to run before the picture looks unchanged.
    for (QString const& name :
         {paletteBrightness, paletteContrast, paletteSaturation, paletteRed, paletteGreen, paletteBlue})
        appendUniform(new Uniform(name, IUniform::Float, 0.0f));
}

// Contrast is shifted by 256 to become a factor: 0 gives 1, 128 gives 1.5 and -256 gives 0. The
// others are scaled alone, so a brightness of 64 gives 0.25.
void FilterPaletteFunc::setPalette(video::Palette const& palette)
{
    auto set = [this](QString const& name, float value) {
        if (Uniform* uniform = scalarUniformByName(name))
            uniform->value = value;
    };
    set(paletteBrightness, float(palette.brightness) / 256.0f);
    set(paletteContrast, float(palette.contrast + 256) / 256.0f);
    // Just short of -1, so that a grey picture keeps a trace of its colour.
    set(paletteSaturation, palette.grayscale ? -255.0f / 256.0f : float(palette.saturation) / 256.0f);
    set(paletteRed, float(palette.redIntensity) / 256.0f);
    set(paletteGreen, float(palette.greenIntensity) / 256.0f);
    set(paletteBlue, float(palette.blueIntensity) / 256.0f);
}

} // namespace core::gl
