/*
 * Holds a transition's type and duration in memory and mirrors them to its settings. The setters
 * write a changed value through and then signal; loading passes what it reads through the same
 * setters, so listeners hear only of real changes. A full save writes both values again inside one
 * transaction.
 */
#include "libcore/video/transition/transition.h"

#include <QDataStream>
#include <QMetaType>

namespace core::video::transition {

namespace {

QString const kType = QStringLiteral("type");
QString const kDuration = QStringLiteral("duration");

void registerMetaType()
{
    // The static's initialiser runs once per process, however many transitions are made. A
    // QVariant of a custom type is streamed with its type name, so both names need registering for
    // values stored under either to be readable.
    static bool const registered = [] {
        qRegisterMetaType<Type>("core::video::transition::Type");
        qRegisterMetaType<Type>("video_transition_type");
        qRegisterMetaTypeStreamOperators<Type>("core::video::transition::Type");
        qRegisterMetaTypeStreamOperators<Type>("video_transition_type");
        return true;
    }();
    (void)registered;
}

} // namespace

struct Transition::Impl
{
    Type type = Type::Crossfade;
    std::chrono::milliseconds duration{500};
};

Transition::Transition(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    registerMetaType();
}

Transition::~Transition() = default;

void Transition::setType(Type type)
{
    if (d->type == type)
        return;
    // Set before the signal, so that a slot calling type() sees the new value.
    d->type = type;
    setValue(kType, QVariant::fromValue(type));
    emit typeChanged();
}

Type Transition::type() const
{
    return d->type;
}

void Transition::setDuration(std::chrono::milliseconds duration)
{
    if (d->duration == duration)
        return;
    d->duration = duration;
    setValue(kDuration, QVariant::fromValue<qint64>(duration.count()));
    emit durationChanged();
}

std::chrono::milliseconds Transition::duration() const
{
    return d->duration;
}

void Transition::loadFromSettings()
{
    QVariant const stored = getValue(kType, QVariant::fromValue(d->type));
    // A value that is not of the transition type (or not convertible to it) reads as Crossfade.
    Type type = Type::Crossfade;
    if (stored.canConvert<Type>())
        type = stored.value<Type>();
    // Convertible does not mean in range: a number outside the enum becomes Crossfade here.
    setType(validateType(type));

    bool ok = false;
    // A stored value that does not read as a number clears ok, and the duration already held
    // stays.
    qint64 const duration = getValue(kDuration, QVariant::fromValue<qint64>(d->duration.count())).toLongLong(&ok);
    setDuration(std::chrono::milliseconds(ok ? duration : d->duration.count()));
}

bool Transition::saveToSettings(bool full)
{
    if (!full)
        return true;
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    // The first write that fails returns before commit() is reached.
    if (!setValue(kType, QVariant::fromValue(d->type)) ||
        !setValue(kDuration, QVariant::fromValue<qint64>(d->duration.count())))
        return false;
    return guard.commit();
}

} // namespace core::video::transition

#include "moc_transition.cpp"
