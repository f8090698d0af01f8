#pragma once

#include <QWidget>

#include <memory>

namespace ui::containers::scrolling {
class ScrollArea;
}

namespace ui::controls {
class ComboBox;
class FlatButton;
class PlainText;
} // namespace ui::controls

namespace ui::tools::effects {
class EffectManager;
class ItemListDelegate;
class ItemListView;
} // namespace ui::tools::effects

namespace ui::dialogs::move_effects {

class Presenter;

// The move-effects page: two columns side by side, the source ("Move From...": "All Effects" or a pack) and the
// destination ("Move To...": a pack), each a pack list box over a grid of the pack's effects. Clicks on source
// tiles select effects; the bottom bar counts them and moves those not in the destination yet. The page works on
// the effect manager's collectors and changes the catalogue through the manager (not owned; null: an empty page).
class View : public QWidget
{
    Q_OBJECT

public:
    explicit View(tools::effects::EffectManager* manager);
    ~View() override;

    void selectAllEffectAsSource();
    // An ID that names no pack changes nothing.
    void selectDestinationEffectPack(int packId);

    Presenter* presenter() const;
    // The parts, by column (destination: "Move To...").
    controls::ComboBox* packList(bool destination) const;
    tools::effects::ItemListView* grid(bool destination) const;
    tools::effects::ItemListDelegate* delegate(bool destination) const;
    containers::scrolling::ScrollArea* scrollArea(bool destination) const;
    controls::PlainText* selectedCountText() const;
    controls::FlatButton* moveButton() const;
    controls::FlatButton* cancelButton() const;
    controls::FlatButton* closeButton() const;
    QWidget* bottomBar() const;

signals:
    // The close button, Cancel, or the presenter asked to close the page.
    void closeRequest();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::move_effects
