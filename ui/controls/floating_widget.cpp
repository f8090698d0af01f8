#include "ui/controls/floating_widget.h"

#include <QVBoxLayout>

namespace ui::controls {

FloatingWidget::FloatingWidget(QWidget* parent, bool rounded)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_rounded(rounded)
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (rounded)
        setAttribute(Qt::WA_TranslucentBackground);
}

FloatingWidget::~FloatingWidget() = default;

bool FloatingWidget::isRounded() const
{
    return m_rounded;
}

void FloatingWidget::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    releaseContent();
    m_content = content;
    if (!content)
        return;
    layout()->addWidget(content);
    content->show();
}

QWidget* FloatingWidget::content() const
{
    return m_content;
}

QWidget* FloatingWidget::releaseContent()
{
    QWidget* const content = m_content;
    m_content = nullptr;
    if (!content)
        return nullptr;
    layout()->removeWidget(content);
    content->hide();
    content->setParent(nullptr);
    return content;
}

} // namespace ui::controls
