#include "libcore/feature/config_factory.h"

#include "libcore/feature/shared_data_folder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace core::feature {

namespace {

// One line of the file as an entry: up to its first NUL, lower case, without surrounding white space (the line
// end included). Empty when nothing is left.
std::string entryOf(QByteArray line)
{
    int const nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    return QString::fromUtf8(line).toLower().trimmed().toStdString();
}

template <std::size_t N>
std::array<bool, N> flagsOf(std::array<char const*, N> const& entries, std::set<std::string> const& listed)
{
    std::array<bool, N> flags{};
    for (std::size_t i = 0; i < N; ++i)
        flags[i] = entries[i] && listed.count(entries[i]) > 0;
    return flags;
}

} // namespace

Config DefinesConfigFactory::createConfig()
{
    Config config = createFromDefines();
    DefaultDisabledConfigFactory const file(config);

    // The file can only add to what the build hides or switches off.
    UIHiddenConfig const hidden = file.createUIHiddenConfig();
    for (std::size_t i = 0; i < hidden.size(); ++i)
        config.uiHidden[i] = config.uiHidden[i] || hidden[i];
    DisabledFeaturesConfig const disabled = file.createDisabledFeaturesConfig();
    for (std::size_t i = 0; i < disabled.size(); ++i)
        config.disabled[i] = config.disabled[i] || disabled[i];
    return config;
}

IConfigFactory* defaultConfigFactory()
{
    return new DefinesConfigFactory();
}

DisabledConfigFactoryFile::DisabledConfigFactoryFile(Config const& config) : m_config(config)
{
    // A missing or unreadable file is the normal case on most machines: it hides nothing.
    QFile file(QString::fromStdString(filePath(m_config)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (;;) {
        QByteArray const line = file.readLine();
        if (line.isEmpty())
            break;
        std::string entry = entryOf(line);
        if (!entry.empty())
            m_entries.insert(std::move(entry));
    }
}

std::string DisabledConfigFactoryFile::filePath(Config const& config)
{
    QString const folder = sharedDataFolder(QString::fromStdWString(config.companyNameSystem),
                                            QString::fromStdWString(config.applicationName));
    return (folder + QStringLiteral("hidden-features.cfg")).toStdString();
}

UIHiddenConfig DisabledConfigFactoryFile::createUIHiddenConfig() const
{
    return flagsOf(uiHiddenEntries, m_entries);
}

DisabledFeaturesConfig DisabledConfigFactoryFile::createDisabledFeaturesConfig() const
{
    return flagsOf(disabledFeatureEntries, m_entries);
}

DefaultDisabledConfigFactory::DefaultDisabledConfigFactory(Config const& config)
    : m_file(std::make_unique<DisabledConfigFactoryFile>(config))
{}

DefaultDisabledConfigFactory::~DefaultDisabledConfigFactory() = default;

UIHiddenConfig DefaultDisabledConfigFactory::createUIHiddenConfig() const
{
    return m_file ? m_file->createUIHiddenConfig() : UIHiddenConfig{};
}

DisabledFeaturesConfig DefaultDisabledConfigFactory::createDisabledFeaturesConfig() const
{
    return m_file ? m_file->createDisabledFeaturesConfig() : DisabledFeaturesConfig{};
}

} // namespace core::feature
