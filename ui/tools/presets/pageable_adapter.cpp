/*
 * Connects a document's pages with a progress slider. An adapter reads the page and the page count
 * from the facade and turns pages one at a time; PageSliderController translates between page
 * numbers and slider positions from 0 to 1. Moving the slider turns pages, and the adapter's
 * signals move the slider, except while the user holds it. The adapter is shared by the
 * controller, the slider's tooltip function and whoever created it.
 */
#include "ui/tools/presets/pageable_adapter.h"

#include "core/facade/layers.h"
#include "ui/tools/common/progress_slider.h"

#include <algorithm>

namespace ui::tools::presets {

void PageableAdapter::setCurrentPage(int page)
{
    // The lower bound is applied last, so that without pages the target is 0 and not -1. With 5
    // pages a wish for 7 becomes 4.
    int const target = std::max(std::min(page, pageCount() - 1), 0);
    int const current = currentPage();
    // The number of steps is fixed beforehand from the page read once: going from 2 to 5 calls
    // forward() three times, whether or not the page has changed in between.
    for (int step = current; step > target; --step)
        back();
    for (int step = current; step < target; ++step)
        forward();
}

LayerPageableAdapter::LayerPageableAdapter(core::facade::Layers* layers, int layerId)
    : m_layers(layers), m_layerId(layerId)
{
    if (m_layers)
        connect(m_layers, &core::facade::Layers::currentPageChanged, this, [this](int layer) {
            if (layer == m_layerId)
                emit currentPageChanged();
        });
}

LayerPageableAdapter::~LayerPageableAdapter() = default;

int LayerPageableAdapter::currentPage() const
{
    return m_layers ? m_layers->currentPage(m_layerId).value_or(0) : 0;
}

int LayerPageableAdapter::pageCount() const
{
    return m_layers ? m_layers->pageCount(m_layerId).value_or(0) : 0;
}

void LayerPageableAdapter::forward()
{
    if (m_layers)
        m_layers->nextPage(m_layerId);
}

void LayerPageableAdapter::back()
{
    if (m_layers)
        m_layers->previousPage(m_layerId);
}

std::shared_ptr<PageableAdapter> createAdapterFrom(core::facade::Layers* layers, int layerId)
{
    // Asks whether the layer has a page count at all. A count of 0 still gets an adapter, so its
    // users have to cope with that.
    if (!layers || !layers->pageCount(layerId))
        return nullptr;
    return std::make_shared<LayerPageableAdapter>(layers, layerId);
}

namespace {

// The page a release at the position shows, counted from 0.
int pageAt(int pageCount, double position)
{
    // Rounds to the nearest page: with 5 pages 0.6 gives 2.9 and so page 2, 0.7 gives 3.3 and so
    // page 3.
    return int((pageCount - 1) * position + 0.5);
}

} // namespace

PageSliderController::PageSliderController() : m_slider(new ui::tools::common::ProgressSlider())
{
    connect(m_slider, &ui::tools::common::IProgressSlider::sliderMoved, this, &PageSliderController::onSliderMoved,
            Qt::QueuedConnection);
    connect(m_slider, &ui::tools::common::IProgressSlider::sliderReleased, this,
            &PageSliderController::setSliderProgress, Qt::QueuedConnection);
}

PageSliderController::~PageSliderController()
{
    // A slider that was put into a layout belongs to its parent widget; one that was not is still
    // the controller's to delete.
    if (m_slider && !m_slider->parent())
        delete m_slider;
    m_adapter.reset();
}

ui::tools::common::ProgressSlider* PageSliderController::view() const
{
    return m_slider;
}

std::shared_ptr<PageableAdapter> PageSliderController::adapter() const
{
    return m_adapter;
}

void PageSliderController::setAdapter(std::shared_ptr<PageableAdapter> const& adapter)
{
    if (adapter == m_adapter)
        return;
    // Others may keep the old adapter alive, and its signals must no longer move the slider.
    if (m_adapter)
        m_adapter->disconnect(this);
    m_adapter = adapter;
    if (!m_slider)
        return;
    if (!m_adapter) {
        m_slider->setTooltipFunc({});
        return;
    }
    connect(m_adapter.get(), &PageableAdapter::currentPageChanged, this, &PageSliderController::setSliderProgress,
            Qt::QueuedConnection);
    connect(m_adapter.get(), &PageableAdapter::pageCountChanged, this, &PageSliderController::setSliderProgress,
            Qt::QueuedConnection);
    if (!m_slider->isPressed())
        setSliderProgress();
    // The function holds its own share, so the adapter exists for as long as the slider may ask
    // for a tooltip.
    std::shared_ptr<PageableAdapter> const held = m_adapter;
    m_slider->setTooltipFunc([held](double position) {
        int const count = held->pageCount();
        if (count <= 0)
            return QString();
        return QString::number(pageAt(count, position) + 1);
    });
}

void PageSliderController::onSliderMoved()
{
    if (!m_adapter || !m_slider)
        return;
    m_adapter->setCurrentPage(pageAt(m_adapter->pageCount(), m_slider->progress()));
}

void PageSliderController::setSliderProgress()
{
    // While the slider is held, the page changes caused by the drag must not pull it from under
    // the pointer. The release calls this again and snaps it to the page: with 5 pages, letting go
    // at 0.6 shows page 2 and moves the slider to 0.5.
    if (!m_adapter || !m_slider || m_slider->isPressed())
        return;
    int const count = m_adapter->pageCount();
    int const current = m_adapter->currentPage();
    double progress = 0.0;
    // Fewer than two pages would make the division below one by zero or by a negative number.
    if (count < 2 || current < 0)
        progress = 0.0;
    else if (current >= count - 1)
        progress = 1.0;
    else
        progress = double(current) / (count - 1);
    m_slider->setProgress(progress);
}

} // namespace ui::tools::presets

#include "moc_pageable_adapter.cpp"
