#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/transition/type.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace core::video::transition {

// The transition a scene collection or a player keeps: its type and duration, stored in its settings object.
class Transition : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit Transition(QObject* parent = nullptr);
    ~Transition() override;

    // Both write their value at once and signal, unless it is the value already held.
    void setType(Type type);
    Type type() const;
    void setDuration(std::chrono::milliseconds duration);
    std::chrono::milliseconds duration() const;

    void loadFromSettings() override;
    // With `full` false nothing is written; otherwise both values in one transaction.
    bool saveToSettings(bool full) override;

signals:
    void typeChanged();
    void durationChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::transition
