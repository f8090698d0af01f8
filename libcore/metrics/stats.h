#pragma once

#include <QObject>

namespace Json {
class Value;
}

namespace core::metrics {

// One contributor to the usage report: adds its members to the part of the report it is given.
class Stats : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Stats() override = default;

    // Whether the collector has anything to say; asked before every generate().
    virtual bool isEnabled() const = 0;
    virtual void generate(Json::Value& report) = 0;
};

} // namespace core::metrics
