#pragma once

#include "libcore/audio/microphone/i_microphone.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace core::audio::microphone {

// The set of microphones the user has chosen, kept across runs. A capture device is known by its device name; the
// system sound by IMicrophone::systemSoundName(). UI thread only.
class IMixer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The capture devices that can be added now, in the capture manager's order; the system sound is not among
    // them.
    virtual QStringList enumerateAvailableMicrophones() const = 0;
    // In the order they were added.
    virtual QList<QSharedPointer<IMicrophone>> microphones() const = 0;
    virtual bool exists(QString const& name) const = 0;
    // Null when absent.
    virtual QSharedPointer<IMicrophone> microphoneInterface(QString const& name) = 0;
    // Starts capturing the device (or the system sound) and remembers it; a name already present, or one the
    // capture manager does not list, changes nothing.
    virtual void add(QString const& name) = 0;
    // Stops capturing it and forgets it; an absent name changes nothing.
    virtual void remove(QString const& name) = 0;
    virtual void removeAll() = 0;

signals:
    void microphoneAdded(QString const& name);
    void microphoneRemoved(QString const& name);
};

} // namespace core::audio::microphone
