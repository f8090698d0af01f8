#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::layer_settings {

// The header's icon that offers "Scale to source size" in a balloon while the layer's size differs from its
// source's. Hidden, it keeps its place in the header. The balloon follows the theme and the language once it is made.
class LayerNativeSizeButton : public QWidget
{
    Q_OBJECT

public:
    explicit LayerNativeSizeButton(QWidget* parent = nullptr);
    ~LayerNativeSizeButton() override;

    // Shows or hides the icon only.
    void setNativeSizeVisibility(bool visible);
    // Whether the balloon is open (for tests and the panel).
    bool isBalloonShown() const;

signals:
    void fitButtonClick();

public slots:
    void retranslateUI();
    void updateTheme();
    void onClicked();
    void onFitClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::layer_settings
