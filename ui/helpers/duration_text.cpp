/*
 * Formats playing times and tells whether the caller is on the application's thread.
 */
#include "ui/helpers/duration_text.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

namespace ui::helpers {

namespace {

QString twoDigits(int value)
{
    QString text = QString::number(value);
    // Pads a single character only: 5 becomes "05", while 100 stays as it is, so long times keep
    // all their minutes.
    if (text.size() <= 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

} // namespace

QString secondToDurationText(int seconds)
{
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

bool isMainThread()
{
    QCoreApplication const* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

} // namespace ui::helpers
