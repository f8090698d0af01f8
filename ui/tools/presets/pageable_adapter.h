#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <memory>

namespace core::video::pdf {
class Client;
}

namespace core::video::source {
class Source;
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

// The pages of a PDF source, through the document client it shares with the source. Page changes are announced
// when the document has drawn them.
class PDFPageableAdapter : public PageableAdapter
{
    Q_OBJECT

public:
    explicit PDFPageableAdapter(std::shared_ptr<core::video::pdf::Client> const& client);
    ~PDFPageableAdapter() override;

    int currentPage() const override;
    int pageCount() const override;
    void forward() override;
    void back() override;

private:
    void stepTo(int page);

    std::shared_ptr<core::video::pdf::Client> m_client;
    // The page asked for until the document reports one; -1 when it has.
    int m_requestedPage = -1;
};

// The adapter for the source, empty for a source that cannot be paged (only PDF documents can).
std::shared_ptr<PageableAdapter> createAdapterFrom(QSharedPointer<core::video::source::Source> const& source);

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
