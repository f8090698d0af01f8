/*
 * Builds the Hotkeys tab from one static table: each entry names a shortcut, its title, the keys
 * shown beside it and a test that can leave it out. The constructor turns the entries that remain
 * into edit widgets bound to the shortcut manager and remembers each widget with its entry. Texts
 * and theme colours are not set while the widgets are made; retranslateUI and updateTheme walk the
 * remembered lists, so both must run after the rows exist.
 */
#include "ui/settings/view/hotkeys_view.h"

#include "libcore/feature/hidden_features.h"
#include "libcore/misc/urls.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/account/web_page.h"
#include "ui/settings/hotkeys/shortcut_edit_widget.h"
#include "ui/settings/tab_bar/tab_bar_header.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace ui::settings::view {

namespace {

using namespace ui::shortcuts;
using Hidden = core::feature::IHiddenFeatures;

// Says which fixed keys are drawn after the editable part of a row: a frame with digits, a frame
// with two arrows, or nothing. It affects only the drawing here, not the shortcut itself.
enum class TiedKeys
{
    None,
    Digits,
    Arrows,
};

// One line of the table, filled by position, so the order of the fields matters. The title is kept
// untranslated together with its translation context, so that it can be looked up again after a
// language change. The test is a plain function pointer, and a lambda used for it must therefore
// capture nothing.
struct HotkeyRow
{
    AppShortcut shortcut;
    char const* context;
    char const* title;
    TiedKeys keys;
    // True when the build leaves the row out.
    bool (*hidden)(Hidden const*);
};

// The test for rows that are in every build. It answers the question "hidden?", so false keeps the
// row.
bool hotkeyRowShown(Hidden const*)
{
    return false;
}

// The rows in the order the page shows them.
std::vector<HotkeyRow> const& hotkeyRows()
{
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and yields the bare literal,
    // so the context is stored a second time in its own field. The two must agree, or the lookup
    // finds no translation and the English text stays; the two layer rows from the source menu use
    // "SourceMenu" in both places. The tests accept a null object and then keep the row.
    static char const* const page = "HotkeySettingsPage";
    static std::vector<HotkeyRow> const rows = {
        {trans_to_video_box, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Transition between presets (1 - 10):"),
         TiedKeys::Digits, hotkeyRowShown},
        {cut_to_video_box, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Cut between presets (1 - 10):"),
         TiedKeys::Digits, hotkeyRowShown},
        {edit_video_box, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Preview preset (1 - 10):"), TiedKeys::Digits,
         hotkeyRowShown},
        {trans_to_prev_next_video_box, page,
         QT_TRANSLATE_NOOP("HotkeySettingsPage", "Transition to next/previous preset:"), TiedKeys::Arrows,
         hotkeyRowShown},
        {cut_to_prev_next_video_box, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Cut to next/previous preset:"),
         TiedKeys::Arrows, hotkeyRowShown},
        {prev_next_video_source, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Next/Previous playlist item:"),
         TiedKeys::Arrows, hotkeyRowShown},
        {prev_next_presentation_slide, page,
         QT_TRANSLATE_NOOP("HotkeySettingsPage", "Next/Previous presentation slide:"), TiedKeys::Arrows,
         hotkeyRowShown},
        {show_hide_all_effects, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Show/Hide all effects:"), TiedKeys::None,
         hotkeyRowShown},
        {show_hide_next_lower_third, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Show/Hide next Title:"),
         TiedKeys::None, hotkeyRowShown},
        {show_hide_vezmora, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Show/Hide Vezmora to notification area:"),
         TiedKeys::None, hotkeyRowShown},
        {show_hide_video_overlay, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Show/Hide Video Overlay:"),
         TiedKeys::None, [](Hidden const* h) { return h && h->hideVideoOverlay(); }},
        {mute_unmute_global_sound, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Mute all sounds:"), TiedKeys::None,
         [](Hidden const* h) { return h && h->disableGlobalMute(); }},
        {mute_unmute_current_video_box, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Mute active preset:"),
         TiedKeys::None, [](Hidden const* h) { return h && h->disableMuteVideoPreset(); }},
        {start_stop_recording, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Start/Stop recording:"), TiedKeys::None,
         [](Hidden const* h) { return h && h->hideRecordButton(); }},
        {play_pause_recording, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Pause/Resume recording:"), TiedKeys::None,
         [](Hidden const* h) { return h && h->hideRecordButton(); }},
        {stop_all_rtmp_streams, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Stop RTMP streaming:"), TiedKeys::None,
         [](Hidden const* h) { return h && h->hideRtmpButton(); }},
        {play_pause_rtmp_streaming, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Pause/Resume RTMP streaming:"),
         TiedKeys::None, [](Hidden const* h) { return h && h->hideRtmpButton(); }},
        {play_pause_driver, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Pause/Resume driver streams:"),
         TiedKeys::None, [](Hidden const* h) { return h && h->hideRtmpButton(); }},
        {take_snapshot, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Take snapshot:"), TiedKeys::None,
         [](Hidden const* h) { return h && h->hideScreenshotButton(); }},
        {quit_from_vezmora, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Quit from Vezmora:"), TiedKeys::None,
         hotkeyRowShown},
        {show_hide_draw_overlay, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Draw: Show/Hide overlay:"),
         TiedKeys::None, hotkeyRowShown},
        {clear_draw_overlay, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Draw: Clear overlay:"), TiedKeys::None,
         hotkeyRowShown},
        {lock_draw_tools, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Draw: Move video layers:"), TiedKeys::None,
         hotkeyRowShown},
        {select_pen_tool, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Draw: Pencil tool:"), TiedKeys::None,
         hotkeyRowShown},
        {select_stamp_tool, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Draw: Stamps tool:"), TiedKeys::None,
         hotkeyRowShown},
        {select_shape_tool, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Draw: Shapes tool:"), TiedKeys::None,
         hotkeyRowShown},
        {add_new_layer, "SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Add new layer"), TiedKeys::None, hotkeyRowShown},
        {clear_layer, "SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Clear layer"), TiedKeys::None, hotkeyRowShown},
        {bring_layer_forward, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Bring layer forward"), TiedKeys::None,
         hotkeyRowShown},
        {bring_layer_to_front, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Bring layer to front"), TiedKeys::None,
         hotkeyRowShown},
        {send_layer_backward, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Send layer backward"), TiedKeys::None,
         hotkeyRowShown},
        {send_layer_to_back, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Send layer to back"), TiedKeys::None,
         hotkeyRowShown},
        {fit_layer_to_screen, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Fit layer to screen"), TiedKeys::None,
         hotkeyRowShown},
        {lock_unlock_layer, page, QT_TRANSLATE_NOOP("HotkeySettingsPage", "Lock/Unlock layer"), TiedKeys::None,
         hotkeyRowShown},
    };
    // The table is static and const, so the addresses of its entries stay valid and Impl can keep
    // pointers to them.
    return rows;
}

} // namespace

// Creates the widgets, and keeps those that need new texts or colours later.
class Hotkeys::Impl : public WidgetImplBase
{
public:
    // The header, the manager and the hidden-features object belong to the caller. The last one is
    // used only while the rows are built, so a later change in it does not add or remove rows.
    Impl(Hotkeys* owner, ui::settings::tab_bar::Header* header, AppShortcutManager& manager, Hidden const* hidden)
        : header(header), help(ui::controls::createLinkButton(QStringLiteral("common_help_accent"), 10, QString())),
          globe(new ui::controls::SvgIconWidget(QStringLiteral("common_global_icon"), owner)),
          globalLabel(new ui::controls::PlainText(owner))
    {
        help->setParent(owner);
        help->setObjectName(QStringLiteral("help"));
        help->setCursor(Qt::PointingHandCursor);
        // The address is asked for at the click, not when the page is built.
        connect(help, &ui::controls::FlatButton::clicked, this,
                [] { ui::settings::view::account::openWebPage(core::misc::urls::hotkeysHelp()); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The top line: the help link at the left and, pushed to the right by the stretch, the
        // globe with its label.
        auto* const top = new QHBoxLayout;
        top->setContentsMargins(8_dpx, 0, 16_dpx, 0);
        top->setSpacing(0);
        top->addWidget(help);
        top->addStretch(1);
        top->addWidget(globe);
        top->addSpacing(4_dpx);
        // A layout of its own lets the label sit slightly lower than the icon through its top
        // margin.
        auto* const label = new QHBoxLayout;
        label->setContentsMargins(0, 1_dpy, 0, 0);
        label->addWidget(globalLabel, 0, Qt::AlignVCenter);
        top->addLayout(label);
        layout->addLayout(top);

        auto* const column = new QVBoxLayout;
        column->setContentsMargins(16_dpx, 13_dpy, 16_dpx, 16_dpy);
        column->setSpacing(16_dpy);
        // The order of the table is the order on the page. A row that is left out leaves no gap,
        // because its widget is never made.
        for (HotkeyRow const& entry : hotkeyRows()) {
            if (entry.hidden(hidden))
                continue;
            auto* const row = new hotkeys::ShortcutEditWidget(manager, entry.shortcut, owner);
            // The drawn keys are made anew for each row, since a widget can have only one place.
            if (entry.keys == TiedKeys::Digits)
                row->setAdditionalWidget(digitsWidget());
            else if (entry.keys == TiedKeys::Arrows)
                row->setAdditionalWidget(arrowsWidget());
            column->addWidget(row);
            // The loop variable is a reference into the static table, so the pointer stored here
            // outlives the loop.
            rows.append({row, &entry});
        }
        // The column takes the height that remains below the top line.
        layout->addLayout(column, 1);

        // Has to follow the loop, as it sets the titles through the list of rows; called earlier
        // it would leave them without a title.
        retranslateUI();
        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Hotkeys::backRequested);
        // Likewise needs the frames and texts that the loop has collected.
        updateTheme();
    }

    // Makes the empty key cap that both kinds of drawn keys use and enters it in frames, through
    // which updateTheme gives it a background. The caller fills it through the frame's layout,
    // which is a QHBoxLayout; the casts in the two callers rely on that, so another layout type
    // here would break them.
    ui::controls::Frame* keyFrame(QWidget* parent)
    {
        auto* const frame = new ui::controls::Frame(parent);
        frame->setObjectName(QStringLiteral("keys"));
        frame->setBorderEnabled(false);
        frame->setBorderRadius(6_dpx);
        frame->setFixedSize(60_dpx, 30_dpy);
        auto* const layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        frames.append(frame);
        return frame;
    }

    // Draws a plus sign and a key cap. The text in the cap runs from 1 to 0, ten digits for the
    // ten presets that the row titles name. The widget has no parent yet and goes straight to the
    // row's setAdditionalWidget.
    QWidget* digitsWidget()
    {
        auto* const widget = new QWidget;
        auto* const layout = new QHBoxLayout(widget);
        layout->setContentsMargins(8_dpx, 0, 0, 0);
        layout->setSpacing(8_dpx);
        layout->setAlignment(Qt::AlignLeft);
        layout->addWidget(new ui::controls::SvgIconWidget(QStringLiteral("common_add_plus"), widget));
        ui::controls::Frame* const frame = keyFrame(widget);
        auto* const text = new ui::controls::PlainText(frame);
        text->setText(QStringLiteral("1 ... 0"));
        frame->layout()->addWidget(text);
        // Works only after addWidget, as a layout can align only a widget it already holds.
        static_cast<QHBoxLayout*>(frame->layout())->setAlignment(text, Qt::AlignCenter);
        // Without this entry the text would get neither its font nor its colour from updateTheme.
        texts.append(text);
        layout->addWidget(frame);
        return widget;
    }

    // Same build as digitsWidget, but with two arrow icons in the cap. Nothing is added to texts,
    // because there is no text to style.
    QWidget* arrowsWidget()
    {
        auto* const widget = new QWidget;
        // Keeps the widget at its own size instead of letting the row stretch it.
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* const layout = new QHBoxLayout(widget);
        layout->setContentsMargins(6_dpx, 0, 0, 0);
        layout->setSpacing(6_dpx);
        layout->addWidget(new ui::controls::SvgIconWidget(QStringLiteral("common_add_plus"), widget));
        ui::controls::Frame* const frame = keyFrame(widget);
        auto* const keys = static_cast<QHBoxLayout*>(frame->layout());
        // Equal stretches at both ends keep the pair of arrows in the middle of the fixed-width
        // cap.
        keys->addStretch(1);
        keys->addWidget(new ui::controls::SvgIconWidget(QStringLiteral("settings/hotkeys/arrow_left"), frame));
        keys->addSpacing(2_dpx);
        keys->addWidget(new ui::controls::SvgIconWidget(QStringLiteral("settings/hotkeys/arrow_right"), frame));
        keys->addStretch(1);
        layout->addWidget(frame);
        return widget;
    }

    // The constructor calls this once for the first texts. The digits in the key caps are not set
    // here, as they are the same in every language.
    void retranslateUI() override
    {
        header->setText(QCoreApplication::translate("SettingsDialog", "Hotkeys"));
        help->setText(QCoreApplication::translate("HotkeySettingsPage", "Learn more about hotkeys"));
        globalLabel->setText(QCoreApplication::translate("HotkeySettingsPage", "Global"));
        for (auto const& [row, entry] : rows)
            row->setTitle(QCoreApplication::translate(entry->context, entry->title));
    }

    // Without a current theme it returns at once and the widgets keep the look they have. Only the
    // cap backgrounds, the digits and the "Global" label are handled here.
    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        for (ui::controls::Frame* const frame : frames)
            frame->setBackgroundColors(ui::common::ColorTable(theme->controls().normal(0)));
        // A copy of the theme's font, so the new size does not touch the theme. The size is set in
        // scaled pixels, like the measures of the layout.
        QFont textFont = theme->textFont();
        textFont.setPixelSize(12_dpy);
        for (ui::controls::PlainText* const text : texts) {
            text->setFont(textFont);
            text->setTextColor(theme->text().disabled(0));
        }
        QFont titleFont = theme->titleFont();
        titleFont.setPixelSize(12_dpy);
        titleFont.setWeight(57);
        globalLabel->setFont(titleFont);
        globalLabel->setTextColor(theme->text().pressed(0));
    }

    ui::settings::tab_bar::Header* const header;
    ui::controls::FlatButton* const help;
    ui::controls::SvgIconWidget* const globe;
    ui::controls::PlainText* const globalLabel;
    // Each edit widget with its table entry, in page order. The entry supplies the context and
    // title for retranslateUI; it is not owned.
    QList<QPair<hotkeys::ShortcutEditWidget*, HotkeyRow const*>> rows;
    // Filled by keyFrame, one frame for each row with tied keys.
    QList<ui::controls::Frame*> frames;
    // Filled by digitsWidget only, so it is shorter than frames as long as there are rows with
    // arrows.
    QList<ui::controls::PlainText*> texts;
};

// The base widget comes first, since Impl hangs its layout and its children on it.
Hotkeys::Hotkeys(ui::settings::tab_bar::Header* header, AppShortcutManager& manager, Hidden const* hidden,
                 QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, manager, hidden))
{}

Hotkeys::~Hotkeys() = default;

// Returns a new list of the widgets on the page; the widgets themselves stay with the view. Rows
// that were left out are missing, so an index here is not an index into the table: with the video
// overlay hidden, the row for muting all sounds moves from index 11 to 10. To find a particular
// row, go by its shortcut rather than by a fixed position.
QList<hotkeys::ShortcutEditWidget*> Hotkeys::rows() const
{
    QList<hotkeys::ShortcutEditWidget*> result;
    for (auto const& row : d->rows)
        result.append(row.first);
    return result;
}

} // namespace ui::settings::view

#include "moc_hotkeys_view.cpp"
