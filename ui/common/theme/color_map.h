#pragma once

#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>

namespace ui::common::theme {

// A theme's colours by colour key ("accent::hover", "icons::disable", "error"). The current themes share one map
// for the whole run: a theme switch replaces its contents in place, and every icon drawn from it recolours itself
// on `changed`.
class ColorMap : public QObject
{
    Q_OBJECT

public:
    explicit ColorMap(QMap<QString, QColor> const& colors);
    ~ColorMap() override;

    // Emits `changed` even when the new table equals the old one: a theme applied again is still announced.
    void changeColors(QMap<QString, QColor> const& colors);

    // An invalid colour for an absent key; nothing is inserted.
    QColor operator[](QString const& key) const;
    bool contains(QString const& key) const;

signals:
    void changed();

private:
    QMap<QString, QColor> m_colors;
};

} // namespace ui::common::theme
