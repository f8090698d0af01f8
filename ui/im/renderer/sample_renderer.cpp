#include "ui/im/renderer/sample_renderer.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace ui::controls7 {

ISampleRenderer::~ISampleRenderer() = default;

void ISampleRenderer::setControlPanel(QWidget* panel)
{
    QWidget* own = widget();
    // A second panel replaces the first one's layout; the old panel stays a child for its owner to take away.
    delete own->layout();
    auto* layout = new QVBoxLayout(own);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (panel != nullptr)
        layout->addWidget(panel);
}

void ISampleRenderer::setClearColor(QColor const& color)
{
    if (color != m_clearColor)
        m_clearColor = color;
}

void ISampleRenderer::updateView()
{
    widget()->update();
}

} // namespace ui::controls7
