#pragma once

// Template presets: the preset packages kept under the "Templates" folder of the data folder, at any depth, each
// read with the preset reader into its name, preview and the folder it lies in.

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace core::templates {

struct Template
{
    // The preset's name as the package gives it.
    QString name;
    // The name of the folder that holds the package (the immediate parent only).
    QString group;
    QImage preview;
    // The package's path as found.
    QString path;
};

// In discovery order.
using DiscoveryResult = std::vector<Template>;

// The ".vzbox" packages under the folder, entries sorted by name (case-sensitively), each subfolder's packages at
// the subfolder's place in that order. The extension is compared case-sensitively, so ".VZBOX" and ".vzbox.bak"
// are not templates. A path naming a file gives that file alone when it is a package.
QStringList discoveryTemplatesInDirectory(QString const& folder);

// Reads template packages; no state, any thread (the preset reader touches no engine state).
class TemplateParser
{
public:
    // Nothing, with an error record in the log, when the preset reader refuses the package.
    std::optional<Template> parse(QString const& path) const;
    // The packages that could be read, in the order of the list.
    DiscoveryResult parseAll(QStringList const& paths) const;
};

DiscoveryResult findAllTemplatesAndParse(QString const& folder);

// Finds and reads the templates once per run of the program, on one worker of the process-wide thread pool.
//
// Threads: the manager, its state and its list live on the thread that made it (the UI thread); the worker gets
// only the folder path and leaves its whole list in a hand-over shared with the manager before it reports the
// task finished. The watcher reports the end on the manager's thread, which then takes the list and replaces its
// own in one assignment. No locks of its own: the pool and the future order the hand-overs under Qt's locks, which
// are marked for the race checker since it cannot see them.
class TemplatesManager : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        NotStarted = 0,
        Discovering = 1,
        Ready = 2,
    };

    TemplatesManager();
    ~TemplatesManager() override;

    TemplatesManager(TemplatesManager const&) = delete;
    TemplatesManager& operator=(TemplatesManager const&) = delete;

    // Starts the discovery in the state NotStarted; later calls do nothing, so templates added later are seen only
    // by the next run of the program.
    void start();
    int state() const;
    // Empty until the discovery ends.
    DiscoveryResult const& templates() const;

signals:
    void stateChanged();

private:
    void onDiscoveryFinished();

    struct Handover
    {
        DiscoveryResult result;
    };

    int m_state = NotStarted;
    std::shared_ptr<Handover> m_handover;
    QFutureWatcher<void> m_watcher;
    DiscoveryResult m_templates;
};

} // namespace core::templates
