#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::tools::common {
class ProgressSlider;
}

namespace ui::tools::presets {

// Paging of a source that has pages: the shown page counted from 0, the number of pages, one step either way.
class PageableAdapter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int currentPage() const = 0;
    virtual int pageCount() const = 0;
    virtual void forward() = 0;
    virtual void back() = 0;
    // Clamped into the document, and walked one page at a time so that every step is announced and drawn.
    virtual void setCurrentPage(int page);

signals:
    void currentPageChanged();
    void pageCountChanged();
};

// The pages of the PDF document a layer shows, through the layers facade. A page change is announced when the
// document has drawn it; until then the page asked for counts as the current one.
class LayerPageableAdapter : public PageableAdapter
{
    Q_OBJECT

public:
    LayerPageableAdapter(core::facade::Layers* layers, int layerId);
    ~LayerPageableAdapter() override;

    int currentPage() const override;
    int pageCount() const override;
    void forward() override;
    void back() override;

private:
    QPointer<core::facade::Layers> m_layers;
    int const m_layerId;
};

// The adapter for the layer's active item, empty for a layer that shows nothing with pages (only PDF documents have
// them) or a layer gone.
std::shared_ptr<PageableAdapter> createAdapterFrom(core::facade::Layers* layers, int layerId);

// Binds a progress slider to an adapter: dragging pages through the document live, and on release the handle
// snaps to the page shown. The slider is made without a parent; whoever places it in a layout owns it from then.
class PageSliderController : public QObject
{
    Q_OBJECT

public:
    PageSliderController();
    ~PageSliderController() override;

    ui::tools::common::ProgressSlider* view() const;
    // The same adapter again changes nothing; an empty one leaves the handle where it is and turns the balloon
    // off.
    void setAdapter(std::shared_ptr<PageableAdapter> const& adapter);
    std::shared_ptr<PageableAdapter> adapter() const;

public slots:
    void onSliderMoved();
    void setSliderProgress();

private:
    std::shared_ptr<PageableAdapter> m_adapter;
    QPointer<ui::tools::common::ProgressSlider> m_slider;
};

} // namespace ui::tools::presets
