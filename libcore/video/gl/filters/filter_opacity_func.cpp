/*
 * Drives the opacity shader through one float uniform, found by name, which starts at 0 and so
 * hides the layer until setOpacity turns a percentage into a fraction, 50 into 0.5.
 */
#include "libcore/video/gl/filters/filter_opacity_func.h"

#include "libcore/video/gl/uniform.h"

namespace core::gl {

namespace {
QString const opacityValueName = QStringLiteral("vz_video_layer_opacity_value");
}

FilterOpacityFunc::FilterOpacityFunc() : FilterFragmentFunc(QStringLiteral("vz_video_layer_opacity"))
{
    readSourceFile(QStringLiteral(":/shaders/filters/opacity.fsh"));
    appendUniform(new Uniform(opacityValueName, IUniform::Float, 0.0f));
}

void FilterOpacityFunc::setOpacity(int percent)
{
    if (Uniform* value = scalarUniformByName(opacityValueName))
        value->value = float(percent / 100.0);
}

} // namespace core::gl
