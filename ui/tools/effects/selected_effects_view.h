#pragma once

#include <QWidget>

namespace ui::tools::effects {

class EffectManager;
class SelectedEffectsListView;
class SelectedEffectsPresenter;

// The lower pane of the effects panel: "Selected Effects" with the number of applied effects and the list's menu
// over the list of the effects on the panel's stack. It drives nothing itself: its presenter does.
class SelectedEffectsView : public QWidget
{
    Q_OBJECT

public:
    explicit SelectedEffectsView(EffectManager* manager);
    ~SelectedEffectsView() override;

    SelectedEffectsPresenter* presenter() const;
    SelectedEffectsListView* list() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::effects
