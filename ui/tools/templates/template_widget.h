#pragma once

#include "ui/controls/base_button.h"
#include "ui/tools/templates/templates_model.h"

#include <QWidget>

#include <memory>

namespace ui::helpers::animation {
class Color;
}

namespace ui::tools::templates {

// One tile of the templates page: the preview on a rounded plate with a ring that fades in on hover and stays while
// the tile is selected, and the template's name under it (elided, the whole name in the tool tip). A click on the
// picture reports the tile's template; a click on the name does nothing.
class TemplateWidget : public QWidget
{
    Q_OBJECT

public:
    // The clickable picture.
    class Thumbnail : public ui::controls::BaseButton
    {
    public:
        explicit Thumbnail(QWidget* parent = nullptr);
        ~Thumbnail() override;

        void setPicture(QPixmap const& picture);
        void setSelected(bool selected);
        bool isSelected() const;
        // The ring's colour now (it animates).
        QColor borderColor() const;

        // Moves the ring towards the accent colour while hovered or selected, else towards its transparent copy.
        void updateBorderColor();
        // The plate and the ring take the theme's colours again.
        void updateTheme();

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QColor targetBorderColor() const;

        QPixmap m_picture;
        bool m_selected = false;
        QColor m_plate;
        QColor m_accent;
        ui::helpers::animation::Color* m_border = nullptr;
    };

    explicit TemplateWidget(QWidget* parent = nullptr);
    ~TemplateWidget() override;

    void setInfo(TemplateInfo const& info);
    TemplateInfo info() const;
    void setSelected(bool selected);
    bool isSelected() const;

    Thumbnail* thumbnail() const;
    QString caption() const;

signals:
    void clicked(ui::tools::templates::TemplateInfo const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::templates
