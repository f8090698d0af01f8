#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace ui::dialogs {

// A selectable label keeps its text colour on a translucent light-blue selection.
inline void applyLabelColour(QLabel* label, QColor const& colour)
{
    QColor selection(QStringLiteral("#70B4F0"));
    selection.setAlphaF(0.54);
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::WindowText, QBrush(colour));
        palette.setColor(group, QPalette::Highlight, selection);
        palette.setColor(group, QPalette::HighlightedText, colour);
    }
    label->setPalette(palette);
}

} // namespace ui::dialogs
