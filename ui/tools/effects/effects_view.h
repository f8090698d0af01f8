#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::effects {

class EffectManager;
class EffectsPresenter;
class EffectsTopBar;
class ItemListDelegate;
class ItemListView;
namespace pack {
class ListView;
}

// The upper pane of the effects panel: the top bar over either the pack list and the effect grid (in one scrolled
// column) or the page saying that a search found nothing. It makes and owns the browser's presenter and hands it
// every action of the user; the pack rows' pin, remove and rename go to the pack list's own presenter.
// UI thread only.
class EffectsView : public QWidget
{
    Q_OBJECT

public:
    // The manager outlives the view; without one the pane shows the empty top level.
    explicit EffectsView(EffectManager* manager);
    ~EffectsView() override;

    // The parts, for the panel and for tests.
    EffectsPresenter* presenter() const;
    EffectsTopBar* topBar() const;
    pack::ListView* packList() const;
    ItemListView* grid() const;
    ItemListDelegate* delegate() const;
    // Whether the not-found page shows in place of the lists.
    bool isNotFoundPageShown() const;
    QString notFoundText() const;
    QWidget* scrollArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
