#pragma once

#include "libcore/api/commands/base_command.h"

#include <QRect>

#include <cstdint>

// The commands that change one layer of a preset. Each runs synchronously on the UI thread and emits one result
// before execute returns. Indexes, layer numbers and item ids are the request's 32-bit values widened with their
// sign.
namespace core::api::commands {

class ActivatePlaylistItem : public BaseCommand
{
public:
    ActivatePlaylistItem(std::uint64_t index, std::uint64_t pipNumber, std::uint64_t id)
        : BaseCommand(CommandType::ActivatePlaylistItem), m_index(index), m_pipNumber(pipNumber), m_id(id)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    std::uint64_t id() const { return m_id; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    std::uint64_t m_id;
};

class DeleteLayer : public BaseCommand
{
public:
    DeleteLayer(std::uint64_t index, std::uint64_t pipNumber)
        : BaseCommand(CommandType::DeleteLayer), m_index(index), m_pipNumber(pipNumber)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
};

class EditLayer : public BaseCommand
{
public:
    enum LayerOrder : std::int32_t
    {
        Front = 0,
        Back = 1,
        Keep = 2,
    };

    // rect is in pixels of the output frame.
    EditLayer(std::uint64_t index, std::uint64_t pipNumber, QRect rect, LayerOrder order)
        : BaseCommand(CommandType::EditLayer), m_index(index), m_pipNumber(pipNumber), m_rect(rect), m_order(order)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QRect rect() const { return m_rect; }
    LayerOrder order() const { return m_order; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    QRect m_rect;
    LayerOrder m_order;
};

class SetFlip : public BaseCommand
{
public:
    enum FlipType : std::int32_t
    {
        Vertically = 0,
        Horizontally = 1,
    };

    SetFlip(std::uint64_t index, std::uint64_t pipNumber, FlipType flipType)
        : BaseCommand(CommandType::SetFlip), m_index(index), m_pipNumber(pipNumber), m_flipType(flipType)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    FlipType flipType() const { return m_flipType; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    FlipType m_flipType;
};

class SetRotate : public BaseCommand
{
public:
    enum RotateType : std::int32_t
    {
        Left = 0,
        Right = 1,
    };

    SetRotate(std::uint64_t index, std::uint64_t pipNumber, RotateType rotateType)
        : BaseCommand(CommandType::SetRotate), m_index(index), m_pipNumber(pipNumber), m_rotateType(rotateType)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    RotateType rotateType() const { return m_rotateType; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    RotateType m_rotateType;
};

} // namespace core::api::commands
