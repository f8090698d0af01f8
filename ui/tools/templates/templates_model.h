#pragma once

// The values the templates page passes between its presenter and its widgets, and the interface by which the
// presenter tells the page what to show.

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ui::tools::templates {

// One template as its tile shows it. The default value is the null template, which stands for no selection.
struct TemplateInfo
{
    // The caption and tool tip of the tile; the preset's name.
    QString name;
    // The package that applying imports.
    QString path;
    // Null when the package has no preview.
    QPixmap preview;

    bool isNull() const;
};

// Names and paths compare exactly; two previews are the same when both are null or both share one pixmap's data
// (copies of one pixmap), so two pixmaps with equal pixels made apart are different.
bool operator==(TemplateInfo const& left, TemplateInfo const& right);
bool operator!=(TemplateInfo const& left, TemplateInfo const& right);

// One named group: the folder the templates lie in. Its name is also the filter that shows it alone.
struct TemplatesGroup
{
    QString name;
    // In the order the engine lists them.
    QVector<TemplateInfo> templates;

    bool contains(TemplateInfo const& info) const;
};

bool operator==(TemplatesGroup const& left, TemplatesGroup const& right);
bool operator!=(TemplatesGroup const& left, TemplatesGroup const& right);

// Groups in the order they are shown; equal when of one length and equal group by group.
using TemplatesGroupList = QVector<TemplatesGroup>;

// What the presenter tells the page. The page's widgets draw it and report the user's clicks by signals.
class ITemplatesView
{
public:
    virtual ~ITemplatesView() = default;

    // The groups to show, in order.
    virtual void setState(TemplatesGroupList const& groups) = 0;
    // Every group's name, in order: one filter button each.
    virtual void setKnownFilters(QStringList const& filters) = 0;
    // The empty name stands for all groups.
    virtual void setSelectedFilter(QString const& filter) = 0;
    // The null template: none.
    virtual void setSelectedTemplate(TemplateInfo const& info) = 0;
    virtual void setApplyPanelVisible(bool visible) = 0;
};

} // namespace ui::tools::templates
