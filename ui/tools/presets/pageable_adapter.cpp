#include "ui/tools/presets/pageable_adapter.h"

#include "libcore/video/pdf/client.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/source.h"
#include "ui/tools/common/progress_slider.h"

#include <algorithm>

namespace ui::tools::presets {

void PageableAdapter::setCurrentPage(int page)
{
    int const target = std::max(std::min(page, pageCount() - 1), 0);
    int const current = currentPage();
    for (int step = current; step > target; --step)
        back();
    for (int step = current; step < target; ++step)
        forward();
}

PDFPageableAdapter::PDFPageableAdapter(std::shared_ptr<core::video::pdf::Client> const& client) : m_client(client)
{
    if (m_client)
        connect(m_client.get(), &core::video::pdf::Client::currentPageChanged, this, [this] {
            // The document's word is the truth again, whichever page it settled on.
            m_requestedPage = -1;
            emit currentPageChanged();
        });
}

PDFPageableAdapter::~PDFPageableAdapter() = default;

int PDFPageableAdapter::currentPage() const
{
    if (m_requestedPage >= 0)
        return m_requestedPage;
    return m_client ? m_client->currentPageIndex() : 0;
}

int PDFPageableAdapter::pageCount() const
{
    return m_client ? m_client->pageCount() : 0;
}

void PDFPageableAdapter::forward()
{
    stepTo(std::min(currentPage() + 1, pageCount() - 1));
}

void PDFPageableAdapter::back()
{
    stepTo(currentPage() - 1);
}

void PDFPageableAdapter::stepTo(int page)
{
    if (!m_client)
        return;
    // The document learns its current page only when its render thread has drawn the new view, so a second step
    // taken before that would start again from the old page. Each step starts from the page asked for last.
    page = std::max(page, 0);
    m_requestedPage = page;
    m_client->moveToPage(page);
}

std::shared_ptr<PageableAdapter> createAdapterFrom(QSharedPointer<core::video::source::Source> const& source)
{
    if (!source)
        return nullptr;
    auto const info = source->info();
    if (!info || info->type() != core::video::source::info::Type::Pdf)
        return nullptr;
    auto const pdf = source.dynamicCast<core::video::source::Pdf>();
    if (!pdf)
        return nullptr;
    // A PDF source of a video core without a PDF factory has no document to page.
    auto const client = pdf->documentClient();
    if (!client)
        return nullptr;
    return std::make_shared<PDFPageableAdapter>(client);
}

namespace {

// The page a release at the position shows, counted from 0.
int pageAt(int pageCount, double position)
{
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
    if (!m_adapter || !m_slider || m_slider->isPressed())
        return;
    int const count = m_adapter->pageCount();
    int const current = m_adapter->currentPage();
    double progress = 0.0;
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
