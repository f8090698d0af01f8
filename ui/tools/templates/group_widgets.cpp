#include "ui/tools/templates/group_widgets.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/layouts/fixed_size_item_grid_layout.h"
#include "ui/tools/templates/template_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::tools::templates {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

QSize tileSize()
{
    return ui::helpers::considerDpi(QSize(130, 100));
}

} // namespace

class GroupWidget::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(GroupWidget* owner)
        : owner(owner), title(new ui::controls::PlainText(owner)), grid(new ui::layouts::FixedSizeItemGridLayout)
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* const titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(int(DPIX(16)), int(DPIY(8)), int(DPIX(16)), int(DPIY(8)));
        titleRow->setSpacing(0);
        titleRow->addWidget(title);
        layout->addLayout(titleRow);
        grid->setContentsMargins(int(DPIX(16)), 0, int(DPIX(16)), int(DPIY(11)));
        grid->setItemSize(tileSize());
        grid->setItemsPerLine(2);
        grid->setHorizontalSpacing(int(DPIX(8)));
        grid->setVerticalSpacing(int(DPIY(16)));
        grid->setOrientation(Qt::Vertical);
        layout->addLayout(grid);
        updateTheme();
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme()) {
            title->setFont(theme->titleFont());
            title->setTextColor(theme->text().normal(0));
        }
    }

    void refreshMarks()
    {
        for (TemplateWidget* const tile : tiles)
            tile->setSelected(!selected.isNull() && selected == tile->info());
    }

    GroupWidget* const owner;
    ui::controls::PlainText* const title;
    ui::layouts::FixedSizeItemGridLayout* const grid;
    QList<TemplateWidget*> tiles;
    TemplateInfo selected;
    TemplatesGroup group;
};

GroupWidget::GroupWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

GroupWidget::~GroupWidget() = default;

void GroupWidget::setState(TemplatesGroup const& group)
{
    if (group == d->group)
        return;
    d->group = group;
    d->title->setText(group.name);
    for (int i = 0; i < group.templates.size(); ++i) {
        if (i < d->tiles.size()) {
            d->tiles[i]->setInfo(group.templates[i]);
            continue;
        }
        auto* const tile = new TemplateWidget;
        tile->setInfo(group.templates[i]);
        tile->setFixedSize(tileSize());
        connect(tile, &TemplateWidget::clicked, this, &GroupWidget::templateClicked);
        d->tiles.append(tile);
        d->grid->addWidget(tile);
    }
    while (d->tiles.size() > group.templates.size())
        delete d->tiles.takeLast();
    d->refreshMarks();
}

TemplatesGroup GroupWidget::state() const
{
    return d->group;
}

void GroupWidget::setSelectedTemplate(TemplateInfo const& info)
{
    if (info == d->selected)
        return;
    d->selected = info;
    d->refreshMarks();
}

TemplateInfo GroupWidget::selectedInfo() const
{
    return d->selected;
}

QString GroupWidget::title() const
{
    return d->title->text();
}

QList<TemplateWidget*> GroupWidget::tiles() const
{
    return d->tiles;
}

class GroupListWidget::Impl
{
public:
    explicit Impl(GroupListWidget* owner) : inner(new QVBoxLayout)
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(int(DPIY(11)));
        layout->addLayout(inner);
        layout->addStretch();
    }

    QVBoxLayout* const inner;
    QList<GroupWidget*> children;
    TemplatesGroupList groups;
    TemplateInfo selected;
};

GroupListWidget::GroupListWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

GroupListWidget::~GroupListWidget() = default;

void GroupListWidget::setState(TemplatesGroupList const& groups)
{
    if (groups == d->groups)
        return;
    d->groups = groups;
    for (int i = 0; i < groups.size(); ++i) {
        if (i < d->children.size()) {
            d->children[i]->setState(groups[i]);
            continue;
        }
        auto* const group = new GroupWidget;
        group->setState(groups[i]);
        connect(group, &GroupWidget::templateClicked, this, &GroupListWidget::templateClicked);
        d->children.append(group);
        d->inner->addWidget(group);
    }
    while (d->children.size() > groups.size())
        delete d->children.takeLast();
    for (GroupWidget* const group : d->children)
        group->setSelectedTemplate(d->selected);
}

TemplatesGroupList GroupListWidget::state() const
{
    return d->groups;
}

void GroupListWidget::setSelectedTemplate(TemplateInfo const& info)
{
    if (info == d->selected)
        return;
    d->selected = info;
    for (GroupWidget* const group : d->children)
        group->setSelectedTemplate(info);
}

TemplateInfo GroupListWidget::selectedInfo() const
{
    return d->selected;
}

QList<GroupWidget*> GroupListWidget::groups() const
{
    return d->children;
}

} // namespace ui::tools::templates

#include "moc_group_widgets.cpp"
