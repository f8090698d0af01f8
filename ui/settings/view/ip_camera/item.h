#pragma once

#include "libcore/settings/ip_camera_descriptor.h"
#include "ui/controls/base_button.h"
#include "ui/settings/view/common/i_list_item.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Sources;
}

namespace ui::settings::view::ip_camera {

class Editor;

// One stored camera on the IP camera page: its name with the edit and delete buttons. A click anywhere on the row
// asks for editing (transToEditRequired()); the row never changes its form.
class Item : public ui::settings::view::common::IListItem
{
    Q_OBJECT

public:
    Item(core::settings::IPCameraDescriptor const& camera, QWidget* parent = nullptr);
    ~Item() override;

    core::settings::IPCameraDescriptor info() const;

    void transtoNormalForm() override;
    void transToEditForm() override;
    bool isEditForm() const override;

signals:
    void deletedClicked();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One stream address found by the ONVIF search; a click hands the address on. Disabled rows (the search's notes)
// do not light up under the pointer.
class IPCameraListItem : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    explicit IPCameraListItem(QString const& address, QWidget* parent = nullptr);
    ~IPCameraListItem() override;

    QString address() const;
    // The text shown, the address at first.
    void setText(QString const& text);

signals:
    void addressClicked(QString const& address);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The search popup's list: "Searching..." for the search window after startSearch(), the addresses found in it
// newest first and each once, then "No cameras found" when none came. Addresses reported outside the window are
// dropped, and at most maxRows() addresses are shown, so a flood of answers cannot grow the list without end.
class IPCameraList : public QWidget
{
    Q_OBJECT

public:
    explicit IPCameraList(QWidget* parent = nullptr);
    ~IPCameraList() override;

    static constexpr int searchWindowMs = 5000;
    static constexpr int maxRows() { return 256; }

    void startSearch();
    void addCameraUrl(QString const& address);
    void removeCameraUrl(QString const& address);
    bool isSearching() const;
    // The addresses shown, top to bottom.
    QStringList addresses() const;

    QSize sizeHint() const override;

signals:
    void sizeChanged();
    void urlClicked(QString const& address);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A list's last row that adds a camera in place: an "Add IP Camera" link, which asks for the edit form
// (transToEditRequired()); in it the row holds a new camera's editor, whose Add stores the camera and whose Cancel
// returns to the link. The settings tab opens its editor as a page of its own instead.
class AddCameraButton : public ui::settings::view::common::IListItem
{
    Q_OBJECT

public:
    explicit AddCameraButton(core::facade::Sources* sources, QWidget* parent = nullptr);
    ~AddCameraButton() override;

    void transtoNormalForm() override;
    void transToEditForm() override;
    bool isEditForm() const override;
    // The open editor; null in the normal form.
    Editor* editor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::ip_camera
