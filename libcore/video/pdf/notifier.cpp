/*
 * Emits the page-change signal on whichever thread makes the call.
 */
#include "libcore/video/pdf/notifier.h"

namespace core::video::pdf {

void Notifier::notifyAboutCurrentPageChanged()
{
    emit currentPageChanged();
}

} // namespace core::video::pdf

#include "moc_notifier.cpp"
