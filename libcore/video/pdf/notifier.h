#pragma once

#include <QObject>

namespace core::video::pdf {

// Carries the render thread's news of a new current page to the thread the receivers live on.
class Notifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void notifyAboutCurrentPageChanged();

signals:
    void currentPageChanged();
};

} // namespace core::video::pdf
