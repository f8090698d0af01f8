#include "ui/helpers/language_change_watch.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace ui {

LanguageChangeWatch::LanguageChangeWatch(std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)), m_application(QCoreApplication::instance())
{
    if (m_application)
        m_application->installEventFilter(this);
}

LanguageChangeWatch::~LanguageChangeWatch()
{
    if (m_application)
        m_application->removeEventFilter(this);
}

bool LanguageChangeWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application sees the events of every object of the thread; only the application's own
    // language change counts, not the copies it hands on to the windows.
    if (event->type() != QEvent::LanguageChange || watched != m_application || m_pending)
        return false;
    m_pending = true;
    // Posted to this object: dropped if it goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            if (m_onChange)
                m_onChange();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace ui
