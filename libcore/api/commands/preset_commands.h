#pragma once

#include "libcore/api/commands/base_command.h"
#include "libcore/video/pip/type.h"

#include <QString>

#include <cstdint>

// The commands that read and change presets, the boxes of the box collection. Each runs synchronously on the UI
// thread and emits one result before execute returns. Preset indexes are the request's 32-bit value widened with
// its sign, so -1 (the global box) arrives with all bits set.
namespace core::api::commands {

class ClearPreset : public BaseCommand
{
public:
    ClearPreset(std::uint64_t index, std::uint64_t pipNumber)
        : BaseCommand(CommandType::ClearPreset), m_index(index), m_pipNumber(pipNumber)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
};

class DeletePreset : public BaseCommand
{
public:
    explicit DeletePreset(std::uint64_t index) : BaseCommand(CommandType::DeletePreset), m_index(index) {}
    std::uint64_t index() const { return m_index; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
};

class EditPreset : public BaseCommand
{
public:
    EditPreset(std::uint64_t index, QString name, core::video::pip::Type type)
        : BaseCommand(CommandType::EditPreset), m_index(index), m_name(std::move(name)), m_type(type)
    {
    }
    std::uint64_t index() const { return m_index; }
    QString name() const { return m_name; }
    core::video::pip::Type type() const { return m_type; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    QString m_name;
    core::video::pip::Type m_type;
};

class GetCurrentPreset : public BaseCommand
{
public:
    GetCurrentPreset() : BaseCommand(CommandType::GetCurrentPreset) {}
    void execute(core::Core* core) override;
};

class GetPresetState : public BaseCommand
{
public:
    explicit GetPresetState(std::uint64_t index) : BaseCommand(CommandType::GetPresetState), m_index(index) {}
    std::uint64_t index() const { return m_index; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
};

class MakePresetActive : public BaseCommand
{
public:
    enum EffectType : std::int32_t
    {
        Transition = 0,
        Cut = 1,
    };

    MakePresetActive(std::uint64_t index, EffectType effectType)
        : BaseCommand(CommandType::MakePresetActive), m_index(index), m_effectType(effectType)
    {
    }
    std::uint64_t index() const { return m_index; }
    EffectType effectType() const { return m_effectType; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    EffectType m_effectType;
};

} // namespace core::api::commands
