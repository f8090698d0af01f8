/*
 * Walks a section through its states in each standard theme and keeps one picture per state, nine
 * per theme. drawAll() drives everything: makeSized() supplies a new host and section, the two
 * widget makers supply what goes in it, and keep() stores the host's picture. Each change is
 * followed by settle(), so that a picture shows a finished state and not the middle of a roll.
 */
#pragma once

// Pictures of the collapsible section in both built-in themes, for a person to look at: without a body, folded and
// open, with and without the switch, with the pointer over the header and with its title being edited. The 100 % and
// 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/expander/expander_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"

#include <QLabel>

namespace tool_expander_test {

class ToolExpanderPictures : public ToolExpanderTest
{
protected:
    // The scale is only text for the picture names and sets no scaling here: "100" gives names
    // such as tool_expander_switch_open_, then the theme's name, then _100.
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            // The theme has to be loaded before the widgets are made, since makeBodyOfTheme()
            // reads its text colour only once.
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            for (bool const withSwitch : {true, false}) {
                QString const kind = withSwitch ? QStringLiteral("switch") : QStringLiteral("plain");
                makeSized(withSwitch);
                keep(QStringLiteral("tool_expander_%1_empty").arg(kind) + suffix);

                QWidget* const content = makeBodyOfTheme();
                QWidget* const extra = makeHeaderButton();
                // Passing false hands the body over folded, so the later header click opens it.
                expander->setContent(content, false, extra);
                settle();
                keep(QStringLiteral("tool_expander_%1_folded").arg(kind) + suffix);
                test_support::moveCursorTo(header(), QPoint(int(6_dpx), header()->height() / 2));
                settle();
                keep(QStringLiteral("tool_expander_%1_folded_hover").arg(kind) + suffix);
                test_support::moveCursorAway();
                clickHeader();
                settle();
                keep(QStringLiteral("tool_expander_%1_open").arg(kind) + suffix);
                // The section gives up both widgets first, and only then are they deleted, as they
                // remain the caller's.
                expander->clearContent();
                settle();
                delete content;
                delete extra;
            }

            makeSized(false);
            expander->setHeaderTitle(QStringLiteral("Lower third 1"));
            expander->setHeaderTitleEditable(true);
            expander->setHeaderTitleEditFixedSize(int(180_dpx), int(30_dpy));
            // With an editable title the pointer over it is enough to bring up the editor; no
            // click is needed.
            test_support::moveCursorTo(title());
            settle();
            keep(QStringLiteral("tool_expander_title_editor") + suffix);
            // Otherwise the next theme's first pictures could start with the pointer over the
            // header.
            test_support::moveCursorAway();
            settle();
        }
    }

    void makeSized(bool withSwitch)
    {
        makeExpander(withSwitch);
        host->resize(int(300_dpx), int(220_dpy));
        settle();
    }

    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*host), name); }

    // A body as a panel fills it: two lines of text on the panel's ground.
    QWidget* makeBodyOfTheme() const
    {
        // Made without a parent, so the caller must delete it; the layout and labels go with it.
        auto* const content = new QWidget;
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(int(16_dpx), int(4_dpy), int(16_dpx), int(8_dpy));
        for (char const* const line : {"First setting", "Second setting"}) {
            auto* const label = new QLabel(QString::fromLatin1(line), content);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, application->themeManager()->currentTheme()->text().normal(0));
            label->setPalette(palette);
            label->setFixedHeight(int(30_dpy));
            column->addWidget(label);
        }
        return content;
    }

    static QWidget* makeHeaderButton()
    {
        auto* const button = new ui::controls::FlatButton(QStringLiteral("common_more"), 0, QString(), nullptr,
                                                          ui::controls::FlatButton::Style(2));
        button->setFixedSize(int(30_dpx), int(30_dpy));
        return button;
    }
};

} // namespace tool_expander_test
