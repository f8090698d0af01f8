#include "ui/main/properties_panels.h"

#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/fonts.h"
#include "ui/settings/settings.h"
#include "ui/tools/audio/device_settings.h"
#include "ui/tools/audio/playlist_settings.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/color_adjust_widget.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/tools/draw/text_widget.h"
#include "ui/tools/effects/effects_main_widget.h"
#include "ui/tools/layer_settings/layer_settings.h"
#include "ui/tools/player_settings/player_settings.h"
#include "ui/tools/titles/lower_third_widget.h"
#include "ui/tools/virtual_background/expandable_panel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::main::properties_panels {

namespace {

// Stands in for a tool panel that is not part of the program yet: the theme's panel colour with the panel's name
// on top, so that the place it will take, and what opens it, can already be seen and tried.
class PlaceholderPanel : public controls::SimpleColoredWidget
{
public:
    PlaceholderPanel(char const* context, char const* title, QWidget* parent, int height = 240,
                     std::function<void()> requestClose = {})
        : SimpleColoredWidget(parent), m_context(context), m_title(title), m_height(height),
          m_requestClose(std::move(requestClose))
    {
        setObjectName(QStringLiteral("toolPanelPlaceholder"));
        auto* const column = new QVBoxLayout(this);
        column->setContentsMargins(int(16_dpx), int(12_dpy), int(10_dpx), int(12_dpy));
        column->setSpacing(int(8_dpy));
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        m_label = new QLabel(this);
        m_label->setFont(ui::fonts::widgetTitle(12));
        row->addWidget(m_label, 1);
        if (m_requestClose) {
            auto* const close = new controls::IconedButton(QStringLiteral(":images/different/close"), this);
            close->setObjectName(QStringLiteral("toolPanelCloseButton"));
            connect(close, &controls::BaseButton::clicked, this, [this] { m_requestClose(); });
            row->addWidget(close, 0, Qt::AlignVCenter);
        }
        column->addLayout(row);
        column->addStretch(1);

        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(
                manager, &common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); },
                Qt::QueuedConnection);
        updateTheme();
        retranslate();
    }

    QString title() const { return m_label->text(); }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    QSize sizeHint() const override { return QSize(int(300_dpx), int(ui::common::types::DPIY(m_height))); }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        SimpleColoredWidget::changeEvent(event);
    }

private:
    void retranslate() { m_label->setText(QCoreApplication::translate(m_context, m_title)); }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        color = theme->backgroundLight();
        // Muted: in a tool window the frame's title above says the same.
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, theme->text().disabled(0));
        m_label->setPalette(palette);
        update();
    }

    char const* const m_context;
    char const* const m_title;
    // In points.
    int const m_height;
    std::function<void()> const m_requestClose;
    QLabel* m_label = nullptr;
    bool m_active = false;
};

} // namespace

QWidget* makeDrawPanel(core::facade::Facades* core, int objectId, QWidget* parent)
{
    return new tools::draw::DrawWidget(core, objectId, parent);
}

QWidget* makeTextPanel(core::facade::Facades* core, int objectId, QWidget* parent)
{
    return new tools::draw::TextWidget(core, objectId, parent);
}

QWidget* makeTimePanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent)
{
    return new tools::clock::TimeView(
        core, objectId, services.settings ? services.settings->propertyWidgetSettings() : nullptr, parent);
}

QWidget* makeLowerThirdPanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent)
{
    return new tools::lower_third::LowerThirdWidget(
        core, objectId, services.settings ? services.settings->propertyWidgetSettings() : nullptr, services.shortcuts,
        parent);
}

QWidget* makeEffectsPanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent)
{
    return new tools::EffectsMainWidget(core, objectId, services, parent);
}

QWidget* makeMicrophonePanel(core::facade::Facades* core, QString const& microphoneId, QWidget* parent)
{
    return new tools::audio::DeviceSettings(core, microphoneId, parent);
}

QWidget* makeAudioPlaylistPanel(core::facade::Facades* core, QWidget* parent)
{
    return new ui::tools::audio::PlaylistSettings(core, parent);
}

QWidget* makeVirtualBackgroundPanel(core::facade::Facades*, std::function<void()> requestClose)
{
    return new PlaceholderPanel("ToolPanels", QT_TRANSLATE_NOOP("ToolPanels", "Virtual Background"), nullptr, 240,
                                std::move(requestClose));
}

void activateVirtualBackgroundPanel(QWidget* panel, bool active)
{
    if (auto* const placeholder = dynamic_cast<PlaceholderPanel*>(panel))
        placeholder->setActive(active);
}

QWidget* makeLayerSettingsPanel(core::facade::Facades* core, QWidget* parent)
{
    return new tools::layer_settings::LayerSettings(core, parent);
}

QWidget* makePlayerSettingsPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
{
    return new tools::player_settings::PlayerSettings(core, services, parent);
}

QWidget* makeColorAdjustPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
{
    return new tools::ColorAdjustWidget(core, services, parent);
}

QWidget* makeVirtualBackgroundExpandablePanel(core::facade::Facades* core, QWidget* parent)
{
    return new tools::virtual_background::ExpandablePanel(core, parent);
}

QString placeholderTitle(QWidget* panel)
{
    auto* const placeholder = dynamic_cast<PlaceholderPanel*>(panel);
    return placeholder ? placeholder->title() : QString();
}

} // namespace ui::main::properties_panels
