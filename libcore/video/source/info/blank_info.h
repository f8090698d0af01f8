#pragma once

#include "libcore/video/source/info/info.h"

#include <QColor>

namespace core::video::source::info {

// A layer filled with one colour, named after the colour.
class BlankInfo : public DurationInfo
{
    Q_OBJECT

public:
    BlankInfo();
    explicit BlankInfo(QColor const& color);
    ~BlankInfo() override;

    QColor color() const { return m_color; }
    // Renames the descriptor to the colour's name, then emits colorChanged().
    void setColor(QColor const& color);

    bool compare(Info const* other) const override;

signals:
    void colorChanged();

private:
    QColor m_color;
};

} // namespace core::video::source::info
