#pragma once

#include <QObject>

namespace core::video::layer {

// Which editing tool the properties panel shows for the selected layer.
class IToolSelection : public QObject
{
    Q_OBJECT

public:
    enum Tool : int
    {
        LayerSettings = 0,
        // Works with the layer's virtual background through its chroma key.
        BackgroundTool = 1,
    };

    using QObject::QObject;
    ~IToolSelection() override = default;

    virtual void selectTool(Tool tool) = 0;
    virtual Tool selectedTool() const = 0;

signals:
    void selectedToolChanged();
};

} // namespace core::video::layer
