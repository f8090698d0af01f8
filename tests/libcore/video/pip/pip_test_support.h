#pragma once

// What the picture-in-picture tests build a Pip with: an engine of a chosen output size, and a log of the Pip's
// signals in the order they came.

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/pip.h"
#include "tests/support/neutral_core.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace pip_test {

class TestCore : public test_support::NeutralCore
{
public:
    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    QSize frameSize() const override { return m_frameSize; }

    QSize m_frameSize{1920, 1080};
};

// Each signal as one entry: "mode:<name>", "layers", "added:<position>" and "active:<position>" (the position in
// the Pip's list when the signal came, "null" for no layer, "gone" for a layer not in the list).
class SignalLog
{
public:
    explicit SignalLog(core::video::pip::Pip& pip) : m_pip(pip)
    {
        using core::video::pip::Pip;
        QObject::connect(&pip, &Pip::pipModeChanged, [this](core::video::pip::Type mode) {
            m_events << "mode:" + core::video::pip::pipTypeToQString(mode);
        });
        QObject::connect(&pip, &Pip::layersChanged, [this] { m_events << "layers"; });
        QObject::connect(&pip, &Pip::layerAdded,
                         [this](core::video::layer::ILayer* layer) { m_events << "added:" + positionOf(layer); });
        QObject::connect(&pip, &Pip::activeLayerChanged, [this](QSharedPointer<core::video::layer::ILayer> layer) {
            m_events << "active:" + (layer ? positionOf(layer.data()) : QStringLiteral("null"));
        });
    }

    // The entries so far; the log starts again empty.
    QStringList take()
    {
        QStringList taken = m_events;
        m_events.clear();
        return taken;
    }

private:
    QString positionOf(core::video::layer::ILayer* layer) const
    {
        // Read without the Pip's own accessors when the signal comes under its lock: the lock is recursive, so
        // this works on the same thread either way.
        QList<QSharedPointer<core::video::layer::ILayer>> const list = m_pip.layers();
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].data() == layer)
                return QString::number(i);
        }
        return QStringLiteral("gone");
    }

    core::video::pip::Pip& m_pip;
    QStringList m_events;
};

} // namespace pip_test
