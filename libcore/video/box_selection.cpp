#include "libcore/video/box_selection.h"

namespace core::video {

struct BoxSelection::Impl
{
    BoxSelection* owner = nullptr;
    int selectedBoxId = -1;
    bool liveSelected = true;
};

BoxSelection::BoxSelection(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
}

BoxSelection::~BoxSelection() = default;

int BoxSelection::selectedBoxId() const
{
    return d->selectedBoxId;
}

void BoxSelection::setSelectedBoxId(int boxId)
{
    d->selectedBoxId = boxId;
    if (boxId != -1 && d->liveSelected) {
        d->liveSelected = false;
        emit liveSelectionChanged();
    }
    emit selectedBoxIdChanged(boxId);
}

bool BoxSelection::isLiveSelected() const
{
    return d->liveSelected;
}

void BoxSelection::setLiveSelected(bool selected)
{
    if (selected == d->liveSelected)
        return;
    d->liveSelected = selected;
    if (selected) {
        d->selectedBoxId = -1;
        emit selectedBoxIdChanged(-1);
    }
    emit liveSelectionChanged();
}

} // namespace core::video

#include "moc_box_selection.cpp"
