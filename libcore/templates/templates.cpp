#include "libcore/templates/templates.h"

#include "libcore/data/import/deserializer.h"
#include "libcore/info/records.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/tsan_annotations.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureInterface>
#include <QRegularExpression>
#include <QThreadPool>

#include <functional>

namespace core::templates {

namespace {

// Marks, for the race checker, the hand-over of a discovery job to the pool and of its list back to the manager.
char const kJobHandOver = 0;

} // namespace

QStringList discoveryTemplatesInDirectory(QString const& folder)
{
    static QRegularExpression const package(QStringLiteral("^.*\\.vzbox$"));
    QStringList found;
    for (QString const& path : core::misc::filesInFolder(folder, true, true)) {
        if (package.match(path).hasMatch())
            found.append(path);
    }
    return found;
}

std::optional<Template> TemplateParser::parse(QString const& path) const
{
    core::info::PresetInfo preset;
    if (!core::data::loadPreset(path, preset)) {
        VZ_LOG(P7::Error, vz::log::Channel::Data) << "Failed to obtain information from preset: " << path;
        return std::nullopt;
    }
    Template found;
    found.name = preset.name;
    found.preview = preset.preview;
    found.group = QFileInfo(path).absoluteDir().dirName();
    found.path = path;
    return found;
}

DiscoveryResult TemplateParser::parseAll(QStringList const& paths) const
{
    DiscoveryResult result;
    for (QString const& path : paths) {
        if (auto found = parse(path))
            result.push_back(std::move(*found));
    }
    return result;
}

DiscoveryResult findAllTemplatesAndParse(QString const& folder)
{
    return TemplateParser().parseAll(discoveryTemplatesInDirectory(folder));
}

TemplatesManager::TemplatesManager()
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &TemplatesManager::onDiscoveryFinished);
}

TemplatesManager::~TemplatesManager()
{
    // The task holds nothing of the manager, but its result must not be delivered to a manager that is going.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
    core::misc::tsan::acquire(&kJobHandOver);
}

void TemplatesManager::start()
{
    if (m_state != NotStarted)
        return;
    m_state = Discovering;
    emit stateChanged();
    QString const folder = QStringLiteral("%1/Templates/").arg(core::misc::dataLocation());
    auto const handover = std::make_shared<Handover>();
    m_handover = handover;
    QFutureInterface<void> task;
    task.reportStarted();
    m_watcher.setFuture(task.future());
    std::function<void()> job = [task, folder, handover]() mutable {
        core::misc::tsan::acquire(&kJobHandOver);
        handover->result = findAllTemplatesAndParse(folder);
        core::misc::tsan::release(&kJobHandOver);
        task.reportFinished();
    };
    core::misc::tsan::release(&kJobHandOver);
    QThreadPool::globalInstance()->start(std::move(job));
}

int TemplatesManager::state() const
{
    return m_state;
}

DiscoveryResult const& TemplatesManager::templates() const
{
    return m_templates;
}

void TemplatesManager::onDiscoveryFinished()
{
    if (m_handover) {
        core::misc::tsan::acquire(&kJobHandOver);
        m_templates = std::move(m_handover->result);
        m_handover.reset();
    }
    if (m_state != Ready) {
        m_state = Ready;
        emit stateChanged();
    }
}

} // namespace core::templates

#include "moc_templates.cpp"
