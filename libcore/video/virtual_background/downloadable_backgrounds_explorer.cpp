/*
 * Fetches the offered backgrounds with a web command and publishes them as an in-memory list.
 * loadAsync() pushes the command and sets Loading; the command's finished signal leads to
 * onCommandFinished(), which builds a new list, swaps it in under the mutex and then signals.
 * Lookups return copies, so a later swap cannot change what a caller holds.
 */
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"

#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_vb_backgrounds_command.h"

namespace core::video::virtual_background {

namespace api = core::network::web::api;

DownloadableType downloadableTypeFromString(QString const& text)
{
    // Any other text, "Image" included, gives Unknown, which makes the record's isValid() false
    // whatever its id and url.
    if (text == QLatin1String("image"))
        return DownloadableType::Image;
    if (text == QLatin1String("video"))
        return DownloadableType::Video;
    return DownloadableType::Unknown;
}

DownloadableBackgroundsExplorer::DownloadableBackgroundsExplorer(api::Client* client, QObject* parent)
    : QObject(parent), m_client(client)
{}

void DownloadableBackgroundsExplorer::loadAsync()
{
    if (!m_client)
        return;
    auto* command = new api::GetVBBackgroundsCommand(m_client->accessToken());
    connect(command, &api::BaseCommand::finished, this, &DownloadableBackgroundsExplorer::onCommandFinished);
    // A refused command is still owned here, hence the delete. Loading is not set then, as no
    // finished signal would come to end it.
    if (!m_client->pushCommand(command)) {
        delete command;
        return;
    }
    setStatus(Status::Loading);
}

DownloadableBackgroundsExplorer::Status DownloadableBackgroundsExplorer::status() const
{
    return m_status;
}

std::list<DownloadInfo> DownloadableBackgroundsExplorer::infoList() const
{
    std::lock_guard<std::mutex> const lock(m_listMutex);
    return m_list;
}

DownloadInfo DownloadableBackgroundsExplorer::info(QString const& id) const
{
    std::lock_guard<std::mutex> const lock(m_listMutex);
    for (DownloadInfo const& entry : m_list) {
        if (entry.id == id)
            return entry;
    }
    return DownloadInfo();
}

void DownloadableBackgroundsExplorer::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void DownloadableBackgroundsExplorer::onCommandFinished()
{
    auto const* command = qobject_cast<api::GetVBBackgroundsCommand const*>(sender());
    if (!command)
        return;
    if (command->error() != api::Success) {
        // A failed reload keeps the earlier list and goes back to Loaded; only when no request has
        // succeeded yet does it fall to NotLoaded.
        setStatus(m_received ? Status::Loaded : Status::NotLoaded);
        return;
    }
    std::list<DownloadInfo> list;
    for (api::BackgroundDesc const& desc : command->backgroundDescs())
        list.push_back({desc.hash, desc.name, desc.thumbnailUrl, desc.url, downloadableTypeFromString(desc.type)});
    {
        std::lock_guard<std::mutex> const lock(m_listMutex);
        m_list.swap(list);
    }
    // The old list goes here, outside the lock.
    list.clear();
    m_received = true;
    setStatus(Status::Loaded);
    // Emitted on every success, even when the status did not change. The mutex is already
    // released, so a directly connected receiver can call infoList() without deadlock.
    emit infoListChnaged();
}

} // namespace core::video::virtual_background

#include "moc_downloadable_backgrounds_explorer.cpp"
