#pragma once

#include "ui/tools/virtual_background/backgrounds/types.h"

#include <QObject>
#include <QString>

namespace ui::tools::virtual_background::backgrounds {

// One pickable background: a file of the library, or one of the two fixed entries ("Transparent", "No Background"),
// which have no identifier and no file. Interface thread only.
class IBackgroundInfo : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString id() const = 0;
    virtual BackgroundKind kind() const = 0;
    // Whether the user may delete it: their own files and downloaded ones.
    virtual bool isRemovable() const = 0;
    virtual QString name() const = 0;
    virtual bool canBeFavourite() const = 0;
    virtual bool isFavourite() const = 0;
    virtual QString filePath() const = 0;
    virtual MediaType mediaType() const = 0;

signals:
    void favouriteChanged();
    void nameChanged();
};

} // namespace ui::tools::virtual_background::backgrounds
