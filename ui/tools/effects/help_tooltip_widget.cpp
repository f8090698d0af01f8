/*
 * Lays out three rows of picture, action and description, and fills their texts separately from
 * building them. The constructor makes the labels, then the language watch, then calls
 * retranslate() for the first texts; later the watch's callback runs the same method. The picture
 * list, the lines array and the texts in retranslate() are matched by index alone, so a change to
 * one needs the same change in the others.
 */
#include "ui/tools/effects/help_tooltip_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/language_change_watch.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace ui::tools::effects {

namespace {

using ui::common::State;
using ui::common::VisualState;

// The two labels of a row. They are owned by the widget through Qt's parent tree, not by this
// struct.
struct Line
{
    controls::PlainText* action = nullptr;
    controls::PlainText* description = nullptr;
};

} // namespace

class HelpTooltipWidget::Impl
{
public:
    std::array<Line, 3> lines;
    // Its callback captures the widget, so it is kept here to die with it.
    std::unique_ptr<LanguageChangeWatch> language;
};

HelpTooltipWidget::HelpTooltipWidget() : d(std::make_unique<Impl>())
{
    auto* const column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(int(8_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
    char const* const icons[] = {"tools/effects/tooltip_click_once", "tools/effects/tooltip_click_again",
                                 "tools/effects/tooltip_ctrl_plus_click"};
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    // The icons array must have at least as many entries as lines, since it is indexed without a
    // check.
    for (size_t i = 0; i < d->lines.size(); ++i) {
        Line& line = d->lines[i];
        auto* const row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(0, int(4_dpy), 0, int(4_dpy));
        row->addWidget(new controls::SvgIconWidget(QLatin1String(icons[i]), nullptr));
        row->addSpacing(int(8_dpx));
        line.action = new controls::PlainText(nullptr);
        line.description = new controls::PlainText(nullptr);
        // The colours and fonts are taken once, when the balloon's content is made.
        if (theme) {
            QColor const colour = theme->text().color(State(0, VisualState::hover));
            line.action->setTextColor(colour);
            line.description->setTextColor(colour);
            line.action->setFont(theme->titleFont());
            line.description->setFont(theme->textFont());
        }
        row->addWidget(line.action);
        row->addSpacing(int(2_dpx));
        row->addWidget(line.description);
        row->addStretch(1);
        // The row's widgets were made without a parent; adding the row to the widget's own layout
        // gives them one.
        column->addLayout(row);
    }
    // Made after the labels, because the callback writes to all of them.
    d->language = std::make_unique<LanguageChangeWatch>([this] { retranslate(); });
    retranslate();
}

HelpTooltipWidget::~HelpTooltipWidget() = default;

// Reads the labels as they stand, so the texts follow the current language. Untranslated, the
// first entry is "Click once to add effect".
QStringList HelpTooltipWidget::lineTexts() const
{
    QStringList texts;
    for (Line const& line : d->lines)
        texts << line.action->text() + QLatin1Char(' ') + line.description->text();
    return texts;
}

void HelpTooltipWidget::retranslate()
{
    // Translations are looked up by the context "EffectTab", which is not this class's name,
    // together with the exact source text; changing either loses the existing translation.
    auto const tr = [](char const* text) { return QCoreApplication::translate("EffectTab", text); };
    d->lines[0].action->setText(tr("Click once"));
    d->lines[0].description->setText(tr("to add effect"));
    d->lines[1].action->setText(tr("Click again"));
    d->lines[1].description->setText(tr("to remove effect"));
    d->lines[2].action->setText(tr("Ctrl+Click"));
    d->lines[2].description->setText(tr("to keep adding the same effect"));
}

} // namespace ui::tools::effects
