#pragma once

#include <QColor>
#include <QWidget>

namespace ui::tools::effects {

// The small dot in the theme's warning colour that marks a new pack in the pack list and a new effect on its tile.
// Its owner lays it out and shows or hides it.
class NewItemMarker : public QWidget
{
    Q_OBJECT

public:
    NewItemMarker();
    ~NewItemMarker() override;

    QColor color() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

public slots:
    void updateTheme();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::transparent;
};

} // namespace ui::tools::effects
