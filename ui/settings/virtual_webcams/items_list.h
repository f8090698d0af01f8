#pragma once

#include "ui/settings/virtual_webcams/virtual_webcam_desc.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace ui::settings::virtual_webcams {

// One row of the list: the webcam's name with an edit button.
class Item : public QWidget
{
    Q_OBJECT

public:
    Item(QString const& name, bool flag, QWidget* parent = nullptr);
    ~Item() override;

    QString deviceName() const;

signals:
    void editClicked(QString const& name);
    void deleteClicked(QString const& name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The titled list of the virtual webcams, one row each, filled by the General settings page.
class ItemsList : public QWidget
{
    Q_OBJECT

public:
    explicit ItemsList(QWidget* parent = nullptr);
    ~ItemsList() override;

    // Replaces every row by one row per description, in the list's order.
    void setWebcamList(QList<view::general::viewmodel::VirtualWebcamDesc> const& webcams);

signals:
    // A row's edit button, with its name.
    void editClicked(QString const& name);
    void addClicked();
    void deleteClicked(QString const& name);
    void needShowWidgetToUser(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::virtual_webcams
