#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace ui::controls {
class ComboBox;
}

namespace ui::desktop::drawing {

class Palette;

// The text tool's panel: the palette and the font's family, style and size. It reports a picked colour (opaque:
// there is no opacity here) and a picked font; its owner feeds it the current font before each showing.
//
// Threads: the UI thread only.
class TextPanel : public QWidget
{
    Q_OBJECT

public:
    TextPanel();
    ~TextPanel() override;

    QFont font() const { return m_font; }
    // Shows the font: its family when installed, and the styles and sizes of the family the font system gives for
    // it. Reports nothing.
    void setFont(QFont const& font);

signals:
    void colorSelected(QColor const& color);
    void fontSelected(QFont const& font);

public slots:
    void updateFamilies();
    void updateStyles();
    void updateSizes();
    void onFontOptionPicked();

private:
    QFont m_font;
    Palette* m_palette;
    controls::ComboBox* m_families;
    controls::ComboBox* m_styles;
    controls::ComboBox* m_sizes;
    QFontDatabase m_fonts;
};

} // namespace ui::desktop::drawing
