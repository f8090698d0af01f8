#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// The hue chooser of the colour panels: a title, the current colour's name, a colour box that opens the system
// colour dialog, and under them a hue slider. Changes made while the slider is dragged are reported as
// intermediate, the press, the release and a colour chosen in the dialog as final.
class HSVPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HSVPanel(QWidget* parent = nullptr);
    ~HSVPanel() override;

    // Emits nothing.
    void setCurrentColor(QColor const& color);
    QColor currentColor() const;
    // The colour box is always shown; kept for the callers that ask.
    void setColorButtonVisible(bool visible);

signals:
    void colorChanged(QColor const& color, bool intermediate);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
