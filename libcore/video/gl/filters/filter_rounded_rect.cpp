/*
 * Gives the rounded box shader its corner radius, and the size and position of the box in
 * coordinates that run from -1 to 1 across the quad. Both setters return early when the value has
 * not changed from the one last written.
 */
#include "libcore/video/gl/filters/filter_rounded_rect.h"

#include "libcore/video/gl/uniform.h"

#include <cmath>

namespace core::gl {

namespace {

QString const roundedRectPrefix = QStringLiteral("vz_rounded_rect_");

Uniform* makeRoundedRectUniform(FilterFragmentFunc* func, char const* shortName)
{
    auto* uniform = new Uniform(roundedRectPrefix + QLatin1String(shortName), IUniform::Float, 0.0f);
    func->appendUniform(uniform);
    return uniform;
}

// Qt's fuzzy comparison, which on its own never finds 0 equal to 0.
bool fuzzyEqual(double a, double b)
{
    return (qFuzzyIsNull(a) && qFuzzyIsNull(b)) || qFuzzyCompare(a, b);
}

} // namespace

FilterRoundedRect::FilterRoundedRect() : FilterFragmentFunc(roundedRectPrefix + QStringLiteral("filter"))
{
    readSourceFile(QStringLiteral(":/shaders/filters/rounded_rect.fsh"));
    m_cornerRad = makeRoundedRectUniform(this, "cornerRad");
    m_xBoxScale = makeRoundedRectUniform(this, "xBoxScale");
    m_yBoxScale = makeRoundedRectUniform(this, "yBoxScale");
    m_xPosOffset = makeRoundedRectUniform(this, "xPosOffset");
    m_yPosOffset = makeRoundedRectUniform(this, "yPosOffset");
}

// The stored radius and the uniform both start at 0, so skipping a first call with 0 loses
// nothing.
void FilterRoundedRect::setCornerRadius(float radius)
{
    // A NaN never compares equal, so it is always written.
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    m_cornerRad->value = radius;
}

void FilterRoundedRect::setClipRect(QRectF const& rect)
{
    // Compares with the rect last written, so a run of tiny moves adds up until it counts.
    if (fuzzyEqual(rect.x(), m_clipRect.x()) && fuzzyEqual(rect.y(), m_clipRect.y()) &&
        fuzzyEqual(rect.width(), m_clipRect.width()) && fuzzyEqual(rect.height(), m_clipRect.height()))
        return;
    m_clipRect = rect;
    // On an axis from -1 to 1 the width of the 0..1 rect is the box's half extent.
    m_xBoxScale->value = float(rect.width());
    m_yBoxScale->value = float(rect.height());
    // The negated centre of the box: x 0.5 and width 0.5 put the centre at 0.75, which is 0.5 on
    // the -1..1 axis, so the offset is -0.5.
    m_xPosOffset->value = float(-(2.0 * rect.x() - 1.0 + rect.width()));
    m_yPosOffset->value = float(-(2.0 * rect.y() - 1.0 + rect.height()));
}

} // namespace core::gl
