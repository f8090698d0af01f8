#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::effects {

// The tile of the effects grid that opens the effect store: a store icon over "Asset Store" on the controls'
// ground, the size of an effect tile. The grid places it.
class AssetStoreThumbnail : public QWidget
{
    Q_OBJECT

public:
    AssetStoreThumbnail();
    ~AssetStoreThumbnail() override;

signals:
    // One event-loop turn after a click, with the keyboard modifiers held at the click.
    void activated(Qt::KeyboardModifiers modifiers);

public slots:
    void updateTheme();
    // The store keeps its name in every language.
    void retranslate();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
