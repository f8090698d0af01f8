#pragma once

#include "libcore/feature/config.h"

#include <memory>
#include <set>
#include <string>

namespace core::feature {

class IConfigFactory
{
public:
    virtual ~IConfigFactory() = default;
    virtual Config createConfig() = 0;
};

// The build's values with what the machine's "hidden-features.cfg" adds to them.
class DefinesConfigFactory : public IConfigFactory
{
public:
    Config createConfig() override;
};

// A new DefinesConfigFactory, owned by the caller.
IConfigFactory* defaultConfigFactory();

class IDisabledConfigFactory
{
public:
    virtual ~IDisabledConfigFactory() = default;
    virtual UIHiddenConfig createUIHiddenConfig() const = 0;
    virtual DisabledFeaturesConfig createDisabledFeaturesConfig() const = 0;
};

// The flags listed in "hidden-features.cfg" of the shared data folder, read once on construction.
class DisabledConfigFactoryFile : public IDisabledConfigFactory
{
public:
    explicit DisabledConfigFactoryFile(Config const& config);

    UIHiddenConfig createUIHiddenConfig() const override;
    DisabledFeaturesConfig createDisabledFeaturesConfig() const override;

    // Where the file is looked for: the shared data folder of the configuration's names.
    static std::string filePath(Config const& config);

private:
    Config m_config;
    std::set<std::string> m_entries;
};

class DefaultDisabledConfigFactory : public IDisabledConfigFactory
{
public:
    explicit DefaultDisabledConfigFactory(Config const& config);
    ~DefaultDisabledConfigFactory() override;

    UIHiddenConfig createUIHiddenConfig() const override;
    DisabledFeaturesConfig createDisabledFeaturesConfig() const override;

private:
    std::unique_ptr<DisabledConfigFactoryFile> m_file;
};

} // namespace core::feature
