/*
 * Dresses a stream button from the current theme. A theme change and a newly set button both end
 * in onThemeChanged(), which builds the font and the background, border and text tables afresh, so
 * nothing of an earlier theme lingers. The button pointer is the state the methods share: it is
 * tested before use and cleared when the button is destroyed.
 */
#include "ui/video/stream_button_style_applier.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/dpi.h"

#include <QColor>
#include <QFont>

namespace ui::video {

namespace {

// Fixed colours: these two do not follow the theme.
QColor const liveHover(QStringLiteral("#EB1717"));
QColor const liveBorder(QStringLiteral("#920000"));

// Keeps red, green and blue and drops only the alpha, so #920000 becomes the same red unseen.
QColor transparent(QColor color)
{
    color.setAlpha(0);
    return color;
}

QColor opaque(QColor color)
{
    color.setAlpha(255);
    return color;
}

} // namespace

StreamButtonStyleApplier::StreamButtonStyleApplier(ui::controls::FlatButton* button)
{
    // Queued, so the restyling runs from the event loop and reads whichever theme is current by
    // then. With no manager the colours are set only through setButton().
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this,
                &StreamButtonStyleApplier::onThemeChanged, Qt::QueuedConnection);
    setButton(button);
}

StreamButtonStyleApplier::~StreamButtonStyleApplier() = default;

void StreamButtonStyleApplier::setButton(ui::controls::FlatButton* button)
{
    // Both disconnects must come before m_button is overwritten. An empty connection is harmless
    // here.
    disconnect(m_destroyed);
    if (m_button)
        disconnect(m_button, nullptr, this, nullptr);
    m_button = button;
    if (!m_button)
        return;
    m_destroyed = connect(m_button, &QObject::destroyed, this, &StreamButtonStyleApplier::onButtonDestroyed);
    m_button->setStyle(ui::controls::FlatButton::Custom);
    onThemeChanged();
}

ui::controls::FlatButton* StreamButtonStyleApplier::button() const
{
    return m_button;
}

void StreamButtonStyleApplier::onButtonDestroyed()
{
    // destroyed comes from the QObject destructor, when the FlatButton part is already gone: only
    // forget the pointer, call nothing on it.
    m_button = nullptr;
    m_destroyed = {};
}

void StreamButtonStyleApplier::onThemeChanged()
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!m_button || !theme)
        return;

    QFont font = theme->titleFont();
    font.setPixelSize(ui::helpers::considerDpiY(12));
    font.setWeight(QFont::Medium);
    m_button->setFont(font);

    ui::common::ColorTable const accent = theme->accent();
    // Not streaming: the accent colours, staying at the hover colour while pressed. Live: the error colour.
    ui::common::ColorTable background = accent;
    background.setColor(ui::common::State(0, ui::common::VisualState::pressed), accent.hover(0));
    // The order is normal, hover, pressed, disabled; hover and pressed share one red.
    background.setStateColors(1, theme->errorColor(), liveHover, liveHover, accent.disabled(0));
    m_button->setBackgroundColors(background);

    // A border only while pressed.
    QColor const startBorder = accent.pressed(0);
    ui::common::ColorTable border(transparent(startBorder), transparent(startBorder), opaque(startBorder),
                                  transparent(startBorder));
    border.setStateColors(1, transparent(liveBorder), transparent(liveBorder), liveBorder, transparent(liveBorder));
    m_button->setBorderColors(border);

    ui::common::ColorTable text = theme->textAccent();
    // State 1 takes the text colours of state 0, so the label looks alike live or not.
    text.setStateColorsFromTable(1, text, 0);
    m_button->setTextColors(text);
}

} // namespace ui::video

#include "moc_stream_button_style_applier.cpp"
