/*
 * Implements the rows of the source list, where choosing and marking are two separate steps. When
 * the list selects a row, onSelected() only asks the render settings to switch the source. Their
 * videoSourceChanged signal then makes each row compare the settings with its own source in
 * updateMark(). The marks therefore follow the settings, whoever changed them. Without settings a
 * row still shows its text, but is never marked and ignores being selected.
 */
#include "ui/dialogs/video_overlay/view_type/preview_source_item.h"

#include "core/facade/scenes.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace ui::dialogs::video_overlay::view_type {

class PreviewSourceItem::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(PreviewSourceItem* owner)
        : owner(owner), mark(new ui::controls::SvgIconWidget(QStringLiteral("menu_check"), owner)),
          text(new ui::controls::PlainText(owner))
    {
        mark->setState(ui::common::State(1, ui::common::VisualState::normal));
        // The mark keeps its room while hidden, so that every row's text starts at the same place.
        QSizePolicy policy = mark->sizePolicy();
        // Must be set before the mark is first hidden to take effect from the first layout on.
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
        mark->hide();
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 0, 0, 0);
        layout->setSpacing(10_dpx);
        layout->addWidget(mark, 0, Qt::AlignVCenter);
        layout->addWidget(text, 1, Qt::AlignVCenter);
        updateTheme();
    }

    void updateTheme() override
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme())
            text->setTextColor(theme->textAccent().normal(0));
    }

    PreviewSourceItem* const owner;
    ui::controls::SvgIconWidget* const mark;
    ui::controls::PlainText* const text;
    bool selected = false;
};

PreviewSourceItem::PreviewSourceItem(QWidget* parent) : ListItem(parent), d(std::make_unique<Impl>(this))
{
    setFixedHeight(defaultItemHeight());
}

PreviewSourceItem::~PreviewSourceItem() = default;

// Called on every source change, mostly with the value the row already has; the early return then
// leaves the widget alone.
void PreviewSourceItem::markSelected(bool selected)
{
    if (selected == d->selected)
        return;
    d->selected = selected;
    d->mark->setVisible(selected);
}

bool PreviewSourceItem::isMarked() const
{
    // Answers from the flag, not from the mark's visibility: a child widget counts as invisible
    // while its window is closed.
    return d->selected;
}

void PreviewSourceItem::setText(QString const& text)
{
    d->text->setText(text);
}

QString PreviewSourceItem::text() const
{
    return d->text->text();
}

// Static, so that the list can work out its height without asking a row. The constructor fixes
// each row to the same value, and the two must stay equal for the rows to fit.
int PreviewSourceItem::defaultItemHeight()
{
    return 24_dpy;
}

LiveSelectionListItem::LiveSelectionListItem(RenderSettings* settings, QWidget* parent)
    : PreviewSourceItem(parent), m_settings(settings)
{
    setText(QCoreApplication::translate("PresetsTab", "Live Preview"));
    if (m_settings)
        connect(m_settings, &RenderSettings::videoSourceChanged, this, &LiveSelectionListItem::updateMark);
    // The settings may already show this source when the row is made, and the signal tells only of
    // later changes.
    updateMark();
}

LiveSelectionListItem::~LiveSelectionListItem() = default;

void LiveSelectionListItem::onSelected(bool selected)
{
    // Being deselected changes nothing: the settings switch when another row is selected.
    if (selected && m_settings)
        m_settings->selectLiveBox();
}

// This row alone has a translated text; scene and camera rows show names, which do not depend on
// the language.
void LiveSelectionListItem::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setText(QCoreApplication::translate("PresetsTab", "Live Preview"));
    PreviewSourceItem::changeEvent(event);
}

void LiveSelectionListItem::updateMark()
{
    markSelected(m_settings && m_settings->videoSourceType() == VideoSourceType::LiveSource);
}

PresetSelectionListItem::PresetSelectionListItem(int boxId, QString const& name, RenderSettings* settings,
                                                 core::facade::Scenes* scenes, QWidget* parent)
    : PreviewSourceItem(parent), m_boxId(boxId), m_settings(settings)
{
    setText(name);
    // The row is the connection's context, so Qt drops the connection when the row is destroyed,
    // as happens while the scenes live on.
    if (scenes)
        connect(scenes, &core::facade::Scenes::renamed, this, [this](int id, QString const& newName) {
            // The signal comes for any scene: a row for scene 7 ignores the renaming of scene 4.
            if (id == m_boxId)
                setText(newName);
        });
    if (m_settings)
        connect(m_settings, &RenderSettings::videoSourceChanged, this, &PresetSelectionListItem::updateMark);
    updateMark();
}

PresetSelectionListItem::~PresetSelectionListItem() = default;

void PresetSelectionListItem::onSelected(bool selected)
{
    if (selected && m_settings)
        m_settings->selectPreset(m_boxId);
}

int PresetSelectionListItem::boxId() const
{
    return m_boxId;
}

// Type and id must both match. While the live output is shown the row stays unmarked, whatever
// preset id the settings return.
void PresetSelectionListItem::updateMark()
{
    markSelected(m_settings && m_settings->videoSourceType() == VideoSourceType::PresetSource &&
                 m_settings->selectedPresetID() == m_boxId);
}

// The name is both the text shown and the identity compared, so rows made with equal names would
// be marked together.
CameraSelectionListItem::CameraSelectionListItem(QString const& cameraName, RenderSettings* settings, QWidget* parent)
    : PreviewSourceItem(parent), m_cameraName(cameraName), m_settings(settings)
{
    setText(cameraName);
    if (m_settings)
        connect(m_settings, &RenderSettings::videoSourceChanged, this, &CameraSelectionListItem::updateMark);
    updateMark();
}

CameraSelectionListItem::~CameraSelectionListItem() = default;

void CameraSelectionListItem::onSelected(bool selected)
{
    if (selected && m_settings)
        m_settings->selectCamera(m_cameraName);
}

QString CameraSelectionListItem::cameraName() const
{
    return m_cameraName;
}

// As for scenes, the type is tested along with the name, so a camera name still held by the
// settings marks nothing while another kind of source is shown.
void CameraSelectionListItem::updateMark()
{
    markSelected(m_settings && m_settings->videoSourceType() == VideoSourceType::CameraSource &&
                 m_settings->cameraName() == m_cameraName);
}

} // namespace ui::dialogs::video_overlay::view_type

#include "moc_preview_source_item.cpp"
