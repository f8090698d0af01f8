#pragma once

#include "ui/tools/effects/effect_pack_model.h"

#include <QObject>
#include <QString>

#include <list>
#include <memory>

namespace ui::tools::effects {

class EffectManager;

namespace pack {

class ListView;

// Keeps a pack list showing the manager's packs ("All Effects" and the pinned ones first) as the catalogue's packs
// are created, removed and pinned, and carries the rows' actions out through the manager: pinning, removing (the
// manager asks first) and renaming in place. Moving effects into a pack is asked of the host, which opens the
// move-effects dialog. "All Effects" can only be pinned.
//
// A rename keeps the old name when the typed one is blank, or names "All Effects" or another pack regardless of
// case, or when the pack left the catalogue while it was being edited. Without a manager the list shows nothing.
// UI thread only.
class ListPresenter : public QObject
{
    Q_OBJECT

public:
    // The view and the manager outlive the presenter.
    ListPresenter(ListView* view, EffectManager* manager, QObject* parent = nullptr);
    ~ListPresenter() override;

    // The packs last handed to the view.
    std::list<InfoPtr> const& shownInfos() const;
    // Whether the name is taken by "All Effects" or by a pack other than the one given, regardless of case.
    bool isReservedName(QString const& name, InfoPtr const& renamed) const;

signals:
    // A row was picked: the pack to open.
    void openRequest(ui::tools::effects::pack::InfoPtr info);
    // A row's move button, for a pack of the catalogue that takes effects.
    void moveEffectsRequest(int packId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pack
} // namespace ui::tools::effects
