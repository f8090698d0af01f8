#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace core {
class Core;
}

namespace core::facade {

// One template preset as the engine found it, in plain values.
struct TemplateEntry
{
    // The preset's name as its package gives it.
    QString name;
    // The name of the folder that directly holds the package.
    QString group;
    // Null when the package carries none.
    QImage preview;
    QString path;
};

// The template presets under the data folder's "Templates" folder: looked for once per run, on a worker, the first
// time start() is called.
//
// Interface thread only; stateChanged() is emitted on it.
class Templates : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        NotStarted = 0,
        Discovering = 1,
        Ready = 2,
    };

    explicit Templates(core::Core& root, QObject* parent = nullptr);
    ~Templates() override;

    // Starts looking in the state NotStarted; later calls do nothing.
    void start();
    int state() const;
    // In discovery order; empty until the discovery ends.
    std::vector<TemplateEntry> templates() const;

signals:
    void stateChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
