#pragma once

#include "ui/tools/effects/effect_pack_model.h"

#include <QString>
#include <QWidget>

#include <list>
#include <memory>

namespace ui::tools::effects::pack {

class ItemWidget;

// The column of pack rows, in the order given. It owns no data: each row's actions come out as signals carrying the
// row's pack, and the name editor of a row opens and closes only when told. A row follows its pack's name, pin and
// new-item mark by itself; whether the pack can be removed or take effects is read when its row is made.
// UI thread only.
class ListView : public QWidget
{
    Q_OBJECT

public:
    ListView();
    ~ListView() override;

    // Shows exactly these packs, in this order; null entries are skipped. The row of a pack shown before is kept
    // with its state (an open editor too); the rows of packs no longer shown are deleted later.
    void setInfoList(std::list<InfoPtr> const& infos);
    // Nothing for a pack without a row.
    void beginEditing(InfoPtr const& info);
    void endEditing(InfoPtr const& info);
    // The pack's row; null when it has none.
    ItemWidget* itemWidget(InfoPtr const& info) const;

signals:
    void picked(ui::tools::effects::pack::InfoPtr info);
    void moveToRequest(ui::tools::effects::pack::InfoPtr info);
    void pinRequest(ui::tools::effects::pack::InfoPtr info);
    void unpinRequest(ui::tools::effects::pack::InfoPtr info);
    void removeRequest(ui::tools::effects::pack::InfoPtr info);
    void beginEditingRequest(ui::tools::effects::pack::InfoPtr info);
    void cancelEditingRequest(ui::tools::effects::pack::InfoPtr info);
    // The typed title; empty when the editor was already closed.
    void endEditingRequest(ui::tools::effects::pack::InfoPtr info, QString title);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects::pack
