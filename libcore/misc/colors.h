#pragma once

#include <QColor>
#include <QPair>
#include <QString>
#include <QVector>

// The named colours presets and the remote-control API store by name, in the order the colour pickers list them.
// Apart from black, grey, silver and white the values are this program's own shades: a stored name means exactly
// the value of this table.
namespace core::misc {

using NamedColor = QPair<QColor, QString>;

// Built on the first call, never changed afterwards.
QVector<NamedColor> const& embedColors();
// The name of the first entry equal to the colour (same model, alpha and components), else "#rrggbb".
QString colorName(QColor const& color);
// The colour of the entry named exactly so (case-sensitive), else an invalid colour.
QColor colorByName(QString const& name);

} // namespace core::misc
