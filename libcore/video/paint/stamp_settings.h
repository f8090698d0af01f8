#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace core::video::paint {

// The largest size range and scatter range a stamp may carry, either sign. A copy's side is the pen dot times the
// size range and the scatter is a fraction of the frame, so anything beyond these only makes copies larger than
// any frame or throws them off it; an outside package may hold any number, and the drawing must not overflow.
constexpr double maxStampSizeRange = 16.0;
constexpr double maxStampScatterRange = 1.0;

// One loaded stamp: its pictures (SVG documents as bytes, in file order), the picture of the picker, and the
// ranges the stamp strokes scatter and size its copies with. A plain value, copied freely.
class StampSettings
{
public:
    StampSettings() = default;

    // Values that are not finite give 0; finite ones are held to the bounds above.
    void setSizeRange(double range) { m_sizeRange = bounded(range, maxStampSizeRange); }
    double sizeRange() const { return m_sizeRange; }
    // The limit is that of a share of the frame unless the holder keeps the spread in other units: a drawing canvas
    // keeps it in its own pixels and holds it to its width.
    void setScatterRange(double range, double limit = maxStampScatterRange)
    {
        m_scatterRange = bounded(range, std::isfinite(limit) ? std::abs(limit) : maxStampScatterRange);
    }
    double scatterRange() const { return m_scatterRange; }

    void setVersion(QString const& version)
    {
        if (m_version != version)
            m_version = version;
    }
    QString version() const { return m_version; }

    // Carried for the pickers; the library never sets it.
    void setPreviewIconPath(QString const& path)
    {
        if (m_previewIconPath != path)
            m_previewIconPath = path;
    }
    QString previewIconPath() const { return m_previewIconPath; }

    void setPreviewIcon(QByteArray const& icon) { m_previewIcon = icon; }
    // A stamp without a preview of its own shows its first picture.
    QByteArray previewIcon() const
    {
        if (!m_previewIcon.isEmpty())
            return m_previewIcon;
        return m_icons.isEmpty() ? QByteArray() : m_icons.first();
    }

    void addIcon(QByteArray const& icon) { m_icons.append(icon); }
    int iconsCount() const { return m_icons.size(); }
    QByteArray icon(int index) const { return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QByteArray(); }

    bool isValid() const { return !m_icons.isEmpty(); }

private:
    static double bounded(double value, double limit)
    {
        if (!std::isfinite(value))
            return 0.0;
        return std::clamp(value, -limit, limit);
    }

    double m_sizeRange = 0.0;
    double m_scatterRange = 0.0;
    QVector<QByteArray> m_icons;
    QByteArray m_previewIcon;
    QString m_previewIconPath;
    QString m_version;
};

} // namespace core::video::paint
