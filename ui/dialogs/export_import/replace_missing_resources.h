#pragma once

#include "core/facade/projects.h"
#include "ui/common/dialog_widget.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::export_import {

// What the rows offer in place of a missing device, read once when the dialog is built.
struct ReplacementChoices
{
    QStringList cameras;
    // Unique display names.
    QStringList displays;
    // Caption and window ID.
    QList<QPair<QString, std::uint64_t>> windows;
    QStringList ipCameras;
    QStringList ndiSources;
};

// The machine's cameras, displays, windows, IP cameras and NDI senders now; empty lists without facades.
ReplacementChoices machineChoices(core::facade::Facades* facades);

// A value chosen for one missing source, as the projects facade's replaceSource takes it.
struct Replacement
{
    int sourceId = 0;
    QVariant value;
};

// Lists the sources an imported package misses, one row for each missing thing (a camera's name, a file, a display,
// a window, an IP camera, an NDI sender: the sources that share it share the row), and lets the user pick what this
// machine has instead. Apply (result 1) collects every resolved row's choice for all its sources; Cancel and the
// close button give 0 and nothing. A row left unresolved gives nothing either.
class ReplaceMissingResources : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    ReplaceMissingResources(QString const& title, QList<core::facade::MissingSource> const& missing,
                            ReplacementChoices const& choices);
    ~ReplaceMissingResources() override;

    // After Apply: the rows' choices in display order, each row's sources in list order.
    QList<Replacement> replacements() const;
    int rowCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::export_import
