/*
 * Passes a source list on to whatever is connected to the signal.
 */
#include "libcore/media/ndi/find/notifier.h"

namespace core::media::ndi {

Notifier::Notifier() = default;

void Notifier::notify(QStringList const& sources)
{
    emit sourceListChanged(sources);
}

} // namespace core::media::ndi

#include "moc_notifier.cpp"
