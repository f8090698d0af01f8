#pragma once

#include <QColor>
#include <QWidget>

namespace ui::desktop::drawing {

// Thirteen fixed colour swatches and a custom-colour button in a flowing grid. It keeps no selection: it only
// reports the colour the user picks.
//
// Threads: the UI thread only.
class Palette : public QWidget
{
    Q_OBJECT

public:
    Palette();
    ~Palette() override;

    // The swatches' colours, in their order on the panel.
    static QVector<QColor> swatchColors();

signals:
    void colorClicked(QColor const& color);

public slots:
    void onItemClicked();
    // Asks for a colour in a modal colour dialog; a cancelled dialog reports nothing.
    void onCustomColorClicked();
};

} // namespace ui::desktop::drawing
