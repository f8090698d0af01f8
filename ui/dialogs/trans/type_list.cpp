/*
 * Shows the transition types by name in a drop-down list and passes on the user's pick without
 * adopting it. Each row carries its type as an integer, which leads from row to type on a pick and
 * from type to row in setCurrentType, so neither depends on the order of the rows.
 */
#include "ui/dialogs/trans/type_list.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/dialogs/trans/type_text.h"

#include <QHBoxLayout>
#include <QVector>

namespace ui::dialogs::trans {

using core::video::transition::Type;

class TypeList::Impl
{
public:
    Type current = Type::Crossfade;
    ui::controls::ComboBox* combo = nullptr;
};

TypeList::TypeList(bool, QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->combo = new ui::controls::ComboBox(false, nullptr);
    d->combo->setFixedSize(180_dpx, 30_dpy);
    for (Type const type : core::video::transition::typeList())
        d->combo->addItem(typeText(type), QVariant(int(type)), true, false, QFont());
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->combo);
    connect(d->combo, &ui::controls::ComboBox::activated, this, [this](int row) {
        QVariant const data = d->combo->itemData(row);
        // An index without a row yields an invalid variant, and then no signal goes out.
        if (data.isValid())
            emit typeClicked(Type(data.toInt()));
    });
}

TypeList::~TypeList() = default;

void TypeList::setCurrentType(Type type)
{
    d->current = type;
    // findData returns -1 for a value without a row; current has taken the value all the same.
    int const row = d->combo->findData(QVariant(int(type)));
    if (row >= 0)
        d->combo->setCurrentIndex(row);
}

Type TypeList::currentType() const
{
    return d->current;
}

} // namespace ui::dialogs::trans

#include "moc_type_list.cpp"
