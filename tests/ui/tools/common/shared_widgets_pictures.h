/*
 * Builds the shared widgets in fresh host windows, once for each standard theme, puts them into
 * fixed states and saves a picture of each window. The theme has to be loaded before a window is
 * built, because the ground and the label colours are read from it at that moment and not looked
 * up again here. Each sheet then goes the same way: build, show, set the states, settle, save.
 * Settling comes last before the picture so that no animation is caught half-way.
 */
#pragma once

// Pictures of the shared tool-panel widgets in both built-in themes, for a person to look at: list entries at rest,
// hovered, selected and global, the section header folded and unfolded, the back button, the slider with its
// number box, and the download icon idle under the mouse, downloading and not cancellable. The 100 % and 200 %
// sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/common/shared_widgets_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/common/back_button.h"
#include "ui/tools/common/download_state_icon.h"
#include "ui/tools/common/list_item_widget.h"
#include "ui/tools/common/section_header.h"
#include "ui/tools/common/slidered_number_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace shared_widgets {

// Holds no test of its own; a derived fixture calls drawAll from its single test.
class SharedWidgetsPictures : public SharedWidgetsTest
{
protected:
    // The scale goes only into the picture names and sets no DPI here. With "100", the first sheet
    // of a theme is called list_items_, the theme's name, then _100, so sheets of different themes
    // and scales do not overwrite each other.
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            drawListItems(suffix);
            drawSmallWidgets(suffix);
        }
    }

    void paintGround(QWidget& host) const
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, theme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
    }

    void drawListItems(QString const& suffix)
    {
        struct Row
        {
            char const* text;
            bool global;
            bool selected;
            ui::common::VisualState visual;
        };
        // Hover is given as a state and not made with the mouse, since one pointer could not be
        // over two entries of the same sheet.
        Row const rows[] = {{"At rest", false, false, VisualState::normal},
                            {"Hovered", false, false, VisualState::hover},
                            {"Selected", false, true, VisualState::normal},
                            {"Global", true, false, VisualState::normal},
                            {"Global, selected", true, true, VisualState::normal},
                            {"Global, hovered", true, false, VisualState::hover}};
        QWidget host;
        paintGround(host);
        auto* const column = new QVBoxLayout(&host);
        column->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        column->setSpacing(4_dpy);
        // Plain pointers, as the host owns the entries. They are kept in the order of rows, so
        // that the same index finds an entry and its state below.
        std::vector<ui::tools::common::ListItemWidget*> items;
        for (Row const& row : rows) {
            auto* const item = new ui::tools::common::ListItemWidget(row.global, &host);
            auto* const content = new QHBoxLayout(item->header());
            // The wide right margin keeps the text off the marker dot of a global entry, which is
            // centred 24 points from the right edge. Above and below, 36 - 8 - 8 leaves 20 points
            // for the label.
            content->setContentsMargins(16_dpx, 8_dpy, 40_dpx, 8_dpy);
            auto* const label = new ui::controls::PlainText(QString::fromLatin1(row.text), item->header());
            label->setFont(theme()->textFont());
            label->setTextColor(theme()->text().color(State(0, VisualState::normal)));
            content->addWidget(label);
            item->setFixedSize(240_dpx, 36_dpy);
            item->setSelected(row.selected);
            column->addWidget(item);
            items.push_back(item);
        }
        showTopLevel(&host);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i]->header()->setVisualState(rows[i].visual);
        settle();
        keep(host, QStringLiteral("list_items") + suffix);
    }

    void drawSmallWidgets(QString const& suffix)
    {
        QWidget host;
        paintGround(host);
        auto* const column = new QVBoxLayout(&host);
        column->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        column->setSpacing(8_dpy);
        // Made without a parent: adding the headers to the host's layout makes them the host's
        // children, so they go with it.
        auto* const folded = new ui::tools::common::SectionHeader();
        folded->setText(QStringLiteral("Folded section"));
        auto* const unfolded = new ui::tools::common::SectionHeader();
        unfolded->setText(QStringLiteral("Unfolded section"));
        unfolded->setExpanded(true);
        column->addWidget(folded);
        column->addWidget(unfolded);
        auto* const field = new ui::tools::SlideredNumberField(&host);
        field->setTitle(QStringLiteral("Opacity"));
        field->setRange(0, 100);
        field->setValue(65);
        column->addWidget(field);
        auto* const row = new QHBoxLayout();
        row->addWidget(new ui::tools::common::BackButton(&host));
        std::vector<ui::tools::common::DownloadStateIcon*> icons;
        for (int i = 0; i < 3; ++i) {
            auto* const icon = new ui::tools::common::DownloadStateIcon(&host);
            icon->setFixedSize(40_dpx, 40_dpy);
            row->addWidget(icon);
            icons.push_back(icon);
        }
        row->addStretch();
        column->addLayout(row);
        // The height is asked for only now, when the layout holds everything; earlier the hint
        // would leave out the later rows.
        host.resize(280_dpx, host.sizeHint().height());
        showTopLevel(&host);
        // Idle under the mouse; a quarter down and cancellable; two thirds down and not cancellable.
        icons[1]->setDownloading(true);
        // Progress is a fraction of one, not a percentage.
        icons[1]->setProgress(0.25);
        icons[2]->setDownloading(true);
        icons[2]->setProgress(0.66);
        icons[2]->setCancelable(false);
        // An idle icon draws nothing until it is hovered, so without the mouse the first of the
        // three would be missing from the picture.
        test_support::moveCursorTo(icons[0]);
        settle();
        keep(host, QStringLiteral("section_back_field_download") + suffix);
        // Otherwise the pointer would still be resting there when the next theme's list is shown,
        // and could hover an entry meant to be at rest.
        test_support::moveCursorAway();
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }
};

} // namespace shared_widgets
