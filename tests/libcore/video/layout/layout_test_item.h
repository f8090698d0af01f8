#pragma once

// A plain layout item for the tests: a rectangle and a hidden flag, with the calls a layout made on it counted.

#include "libcore/video/layout/i_layout_item.h"

#include <QRectF>
#include <QSharedPointer>

namespace layout_test {

class Item final : public core::video::layout::ILayoutItem
{
public:
    explicit Item(QRectF const& geometry = QRectF(), bool hidden = false) : m_geometry(geometry), m_hidden(hidden) {}
    ~Item() = default;

    QRectF geometry() const override { return m_geometry; }
    void setGeometry(QRectF const& geometry) override
    {
        m_geometry = geometry;
        ++setGeometryCalls;
    }
    QRectF correctGeometryWithAspectRatio(QRectF const& geometry, core::video::mouse::Portion) override
    {
        return geometry;
    }
    void setHidden(bool hidden) override { m_hidden = hidden; }
    bool isHidden() const override { return m_hidden; }

    int setGeometryCalls = 0;

private:
    QRectF m_geometry;
    bool m_hidden;
};

inline QSharedPointer<core::video::layout::ILayoutItem> makeItem(QRectF const& geometry, bool hidden = false)
{
    return QSharedPointer<Item>::create(geometry, hidden);
}

} // namespace layout_test
