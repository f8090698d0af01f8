#pragma once

// The least of the source descriptors that the source base and the blank and none kinds use, until the descriptor
// classes themselves are in the tree; their headers replace this one. Names and signatures are theirs.

#include "libcore/video/source/info/type.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <chrono>

namespace core::video::source::info {

class CropInfo
{
public:
    static QRectF const defaultCroppedRect;

    QRectF croppedRect() const { return m_croppedRect; }
    void setCroppedRect(QRectF const& rect) { m_croppedRect = rect; }

private:
    QRectF m_croppedRect = defaultCroppedRect;
};

inline QRectF const CropInfo::defaultCroppedRect{0, 0, 1, 1};

class Info
{
public:
    Info(Type type, QString const& name) : m_type(type), m_name(name) {}
    virtual ~Info() = default;

    Info(Info const&) = delete;
    Info& operator=(Info const&) = delete;

    Type type() const { return m_type; }
    QString typeName() const { return info::typeName(m_type); }
    QString name() const { return m_name; }
    virtual CropInfo* cropInfo() { return nullptr; }

private:
    Type m_type;
    QString m_name;
};

class DurationInfo : public Info
{
public:
    using Info::Info;

    std::chrono::seconds duration() const { return m_duration; }
    void setDuration(std::chrono::seconds duration) { m_duration = duration; }

private:
    std::chrono::seconds m_duration{0};
};

class NoneInfo : public DurationInfo
{
public:
    NoneInfo() : DurationInfo(Type::None, QString()) {}
};

class BlankInfo : public DurationInfo
{
public:
    explicit BlankInfo(QColor const& color = Qt::black) : DurationInfo(Type::Blank, color.name()), m_color(color) {}

    QColor color() const { return m_color; }
    void setColor(QColor const& color) { m_color = color; }

private:
    QColor m_color;
};

} // namespace core::video::source::info
