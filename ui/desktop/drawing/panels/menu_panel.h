#pragma once

#include "ui/controls/base_button.h"

#include <QWidget>

namespace ui::controls {
class PlainText;
class Slider;
} // namespace ui::controls

namespace ui::desktop::drawing {

// The drawing tool bar's "more" menu: "Open File", "Save File" and the whiteboard's opacity. It only reports
// clicks and slider moves; the tool bar opens, saves and applies them.
//
// Threads: the UI thread only.
class MenuPanel : public QWidget
{
    Q_OBJECT

public:
    // One entry: a line of white text that a faint white highlights under the mouse.
    class MenuButton : public controls::BaseButton
    {
    public:
        MenuButton();
        void setText(QString const& text);
        QString text() const;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void onStateChanged(common::State const& state) override;

    private:
        controls::PlainText* m_caption;
    };

    MenuPanel();
    ~MenuPanel() override;

    void setSaveFileVisible(bool visible);
    void setOpacityControlVisible(bool visible);
    // Moves the slider to the fraction; the move is reported as any other.
    void setOpacityValue(double opacity);

signals:
    void openFileClicked();
    void saveFileClicked();
    void opacitySelected(double opacity);

public slots:
    void retranslate();
    void onOpacityMoved();

protected:
    void changeEvent(QEvent* event) override;

private:
    MenuButton* m_open;
    MenuButton* m_save;
    QWidget* m_opacity;
    controls::PlainText* m_opacityCaption;
    controls::Slider* m_slider;
};

} // namespace ui::desktop::drawing
