#pragma once

#include "core/facade/sources.h"
#include "ui/tools/layer_settings/viewmodel.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::layer_settings {

// The source row of the layer-settings panel: a rounded box with the kind of the layer's source (icon and title),
// the source's name and an arrow. A left click offers another source of the same kind: a camera or a colour from a
// menu, pictures and movies, a presentation or a PDF document from a file dialog, a web video from its dialog; what
// is chosen comes out of sourceChanged().
class SourceWidget : public QWidget
{
    Q_OBJECT

public:
    // The facades give the cameras on offer; without them (null) the camera menu lists none.
    explicit SourceWidget(core::facade::Facades* core, QWidget* parent = nullptr);
    ~SourceWidget() override;

    // The kind decides what a click offers; a kind without a title leaves the icon and the title as they were.
    void setSourceInfo(viewmodel::Source const& source);
    viewmodel::Source sourceInfo() const;
    // The shown title of the kind, and the name below it.
    QString kindTitle() const;
    QString nameText() const;

    // The kinds the row can swap: pictures, movies, cameras, presentations, PDF documents, web videos and colours.
    static bool isTypeSupported(core::video::source::info::Type type);

signals:
    // The newly chosen sources, in order; never empty.
    void sourceChanged(QList<core::facade::SourceChoice> const& items);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::layer_settings
