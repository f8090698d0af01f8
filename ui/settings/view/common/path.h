#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace ui::settings::view::common {

// One folder of a settings page: its path on a flat button, a folder button, and a delete button shown on request.
// A click on the path or the folder button lets the user pick another folder; the owner stores it.
class Path : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Path(QString const& path, QWidget* parent = nullptr);
    ~Path() override;

    // In native separators.
    QString path() const;
    // Emits nothing.
    void setPath(QString const& path);
    void setEnabledDeletedButton(bool enabled);
    void setFolderButtonVisible(bool visible);

    // For tests and the pictures.
    QWidget* pathButton() const;
    QWidget* folderButton() const;
    QWidget* deleteButton() const;

signals:
    void deleted(QString const& path);
    void pathChanged(QString const& oldPath, QString const& newPath);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::common
