#pragma once

#include "ui/tools/templates/templates_model.h"

#include <QWidget>

#include <memory>

namespace ui::tools::templates {

class TemplateWidget;

// One group of the templates page: its name over a grid of tiles, two to a line. Tiles are reused by position when a
// new group arrives and only the surplus is deleted, so a tile kept in place keeps its ring and its animation.
class GroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GroupWidget(QWidget* parent = nullptr);
    ~GroupWidget() override;

    void setState(TemplatesGroup const& group);
    TemplatesGroup state() const;
    void setSelectedTemplate(TemplateInfo const& info);
    TemplateInfo selectedInfo() const;

    QString title() const;
    QList<TemplateWidget*> tiles() const;

signals:
    void templateClicked(ui::tools::templates::TemplateInfo const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The shown groups, packed at the top, one under another; group widgets are reused by position as the tiles are.
class GroupListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GroupListWidget(QWidget* parent = nullptr);
    ~GroupListWidget() override;

    void setState(TemplatesGroupList const& groups);
    TemplatesGroupList state() const;
    void setSelectedTemplate(TemplateInfo const& info);
    TemplateInfo selectedInfo() const;

    QList<GroupWidget*> groups() const;

signals:
    void templateClicked(ui::tools::templates::TemplateInfo const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::templates
