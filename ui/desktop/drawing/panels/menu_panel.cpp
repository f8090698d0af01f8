/*
 * Stacks two text entries above a captioned slider and turns their input into the panel's own
 * signals. All captions are set in one place, retranslate, which runs at the end of construction
 * and again when the language changes. Slider moves pass through onOpacityMoved, which sends them
 * on as a fraction.
 */
#include "ui/desktop/drawing/panels/menu_panel.h"

#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::desktop::drawing {

using common::types::DPIX;
using common::types::DPIY;

MenuPanel::MenuButton::MenuButton() : m_caption(new controls::PlainText())
{
    setContentsMargins(int(DPIX(16)), int(DPIY(4)), int(DPIX(16)), int(DPIY(6)));
    m_caption->setTextColor(Qt::white);
    m_caption->setFont(fonts::regularPx(DPIY(12)));
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption is created without a parent; adding it to the layout makes it a child of the
    // button, which then deletes it.
    layout->addWidget(m_caption, 0, Qt::AlignLeft);
}

void MenuPanel::MenuButton::setText(QString const& text)
{
    m_caption->setText(text);
}

QString MenuPanel::MenuButton::text() const
{
    return m_caption->text();
}

void MenuPanel::MenuButton::paintEvent(QPaintEvent* event)
{
    // Only these two states get a background. The caption is a child widget, so it is painted over
    // the highlight and not hidden by it.
    common::VisualState const visual = currentState().visualState();
    if (visual != common::VisualState::hover && visual != common::VisualState::pressed)
        return;
    QColor faint(Qt::white);
    faint.setAlphaF(0.1);
    QPainter painter(this);
    painter.fillRect(event->rect(), faint);
}

void MenuPanel::MenuButton::onStateChanged(common::State const&)
{
    // paintEvent picks the background from the state, so without a repaint the highlight would not
    // appear or vanish in time.
    update();
}

MenuPanel::MenuPanel()
    : m_open(new MenuButton()), m_save(new MenuButton()), m_opacity(new QWidget()),
      m_opacityCaption(new controls::PlainText()), m_slider(new controls::Slider(false, false, nullptr))
{
    m_open->setObjectName(QStringLiteral("openFile"));
    m_save->setObjectName(QStringLiteral("saveFile"));
    m_opacity->setObjectName(QStringLiteral("opacity"));
    setMinimumWidth(int(DPIX(174)));

    // The caption and the slider share a widget of their own, so that setOpacityControlVisible can
    // hide both with one call.
    auto* const section = new QVBoxLayout(m_opacity);
    section->setContentsMargins(int(DPIX(16)), int(DPIY(8)), int(DPIX(16)), int(DPIY(8)));
    section->setSpacing(int(DPIY(8)));
    m_opacityCaption->setTextColor(Qt::white);
    m_opacityCaption->setAlignment(Qt::AlignLeft);
    section->addWidget(m_opacityCaption);
    m_slider->setRange(0, 255);
    section->addWidget(m_slider);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(DPIY(8)), 0, int(DPIY(8)));
    layout->setSpacing(0);
    layout->addWidget(m_open);
    layout->addWidget(m_save);
    layout->addWidget(m_opacity);

    connect(m_open, &controls::BaseButton::clicked, this, &MenuPanel::openFileClicked);
    connect(m_save, &controls::BaseButton::clicked, this, &MenuPanel::saveFileClicked);
    connect(m_slider, &controls::Slider::valueChanged, this, &MenuPanel::onOpacityMoved);
    retranslate();
}

MenuPanel::~MenuPanel() = default;

void MenuPanel::setSaveFileVisible(bool visible)
{
    m_save->setVisible(visible);
}

void MenuPanel::setOpacityControlVisible(bool visible)
{
    m_opacity->setVisible(visible);
}

void MenuPanel::setOpacityValue(double opacity)
{
    m_slider->setValueF(opacity);
}

void MenuPanel::retranslate()
{
    // The context and the English text together are the key for the translation lookup; if either
    // changes without the translations, the English text is shown.
    m_open->setText(QCoreApplication::translate("VideoOverlay", "Open File"));
    m_save->setText(QCoreApplication::translate("VideoOverlay", "Save File"));
    m_opacityCaption->setText(QCoreApplication::translate("VideoOverlay", "Whiteboard opacity"));
}

void MenuPanel::onOpacityMoved()
{
    // Reads the slider itself and not a signal argument, so a direct call of this slot reports the
    // current position as well.
    emit opacitySelected(m_slider->valueF());
}

void MenuPanel::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The captions hold finished
    // strings, which would otherwise stay in the previous language.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::desktop::drawing

#include "moc_menu_panel.cpp"
