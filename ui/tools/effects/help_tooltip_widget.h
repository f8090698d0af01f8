#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::effects {

// The content of the effects browser's help balloon: what a click, a second click and a Ctrl-click on an effect
// tile do, one line each with its picture. UI thread only.
class HelpTooltipWidget : public QWidget
{
public:
    HelpTooltipWidget();
    ~HelpTooltipWidget() override;

    // The lines' texts, action and description joined by a blank, for tests.
    QStringList lineTexts() const;

private:
    void retranslate();

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
