#pragma once

#include "libcore/settings/types/source_type.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <chrono>
#include <memory>

namespace core::video::source::info {

class CropInfo;

// What the interface asks the engine to show: the kind of a source and everything needed to create it. Shared by
// the playlist item, the player and the source made from it, never copied; every change is signalled, so that
// sources and widgets follow it. Lives on the main thread and has no lock.
class Info : public QObject
{
    Q_OBJECT

public:
    ~Info() override;

    Type type() const { return m_type; }
    QString typeName() const;

    QString name() const { return m_name; }
    // Case-sensitive: a name that differs only in letter case is a change.
    void setName(QString const& name);

    // Same kind and the fields that identify the source equal; state flags such as errors do not count.
    virtual bool compare(Info const* other) const;
    // Whether the descriptor has a play duration.
    virtual bool canChangeDuration() const = 0;
    bool hasCropInfo() const;
    // Null for the kinds that keep no crop rectangle of their own.
    virtual CropInfo* cropInfo();
    CropInfo const* cropInfo() const;

signals:
    void nameChanged();

protected:
    Info(Type type, QString const& name);

private:
    Type const m_type;
    QString m_name;
};

using info_ptr = QSharedPointer<Info>;

// The kinds that play for a while and then let the playlist go on.
class DurationInfo : public Info
{
    Q_OBJECT

public:
    ~DurationInfo() override;

    std::chrono::seconds duration() const { return m_duration; }
    void setDuration(std::chrono::seconds duration);

    bool compare(Info const* other) const override;
    bool canChangeDuration() const override { return true; }

signals:
    void durationChanged();

protected:
    DurationInfo(Type type, QString const& name);

private:
    std::chrono::seconds m_duration{0};
};

// The kinds that play to their own end and keep a crop rectangle.
class CroppableSourceInfo : public Info
{
    Q_OBJECT

public:
    ~CroppableSourceInfo() override;

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override;
    using Info::cropInfo;

protected:
    CroppableSourceInfo(Type type, QString const& name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether both descriptors keep a crop rectangle and the two are equal within Qt's fuzzy comparison.
bool sameCroppedRect(Info const& first, Info const& second);

} // namespace core::video::source::info
