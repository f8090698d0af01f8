#pragma once

#include <QCoreApplication>
#include <QEvent>

// A change of the interface language as the program announces it after loading a translation.
namespace test_support {

// QEvent::LanguageChange posted to the application; nothing hears of it before the events are delivered.
inline void postLanguageChange()
{
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
}

// Delivers the events waiting: the application's, then the copies it posts to the windows on receiving it.
inline void deliverLanguageChange()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Both: every watch and every widget has re-applied its texts on return.
inline void changeLanguage()
{
    postLanguageChange();
    deliverLanguageChange();
}

} // namespace test_support
