#pragma once

#include "libcore/api/commands/base_command.h"

#include <QColor>
#include <QString>

#include <cstdint>

// The commands that put one source into a layer of a preset: the layer's playlist is emptied, the new source
// pushed and played. Each runs synchronously on the UI thread and emits one result before execute returns.
namespace core::api::commands {

class SetWebcamSource : public BaseCommand
{
public:
    SetWebcamSource(std::uint64_t index, std::uint64_t pipNumber, QString webcamName)
        : BaseCommand(CommandType::SetWebcamSource)
        , m_index(index)
        , m_pipNumber(pipNumber)
        , m_webcamName(std::move(webcamName))
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QString webcamName() const { return m_webcamName; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    QString m_webcamName;
};

class SetIpcamSource : public BaseCommand
{
public:
    SetIpcamSource(std::uint64_t index, std::uint64_t pipNumber, QString ipcamName, QString url, QString login,
                   QString password)
        : BaseCommand(CommandType::SetIpcamSource)
        , m_index(index)
        , m_pipNumber(pipNumber)
        , m_ipcamName(std::move(ipcamName))
        , m_url(std::move(url))
        , m_login(std::move(login))
        , m_password(std::move(password))
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QString ipcamName() const { return m_ipcamName; }
    QString url() const { return m_url; }
    QString login() const { return m_login; }
    // No accessor for the password: it is never echoed or logged.
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    QString m_ipcamName;
    QString m_url;
    QString m_login;
    QString m_password;
};

class SetMediafileSource : public BaseCommand
{
public:
    // The path is kept with the platform's separators.
    SetMediafileSource(std::uint64_t index, std::uint64_t pipNumber, QString const& path);
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QString path() const { return m_path; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    QString m_path;
};

class SetFullscreenSource : public BaseCommand
{
public:
    SetFullscreenSource(std::uint64_t index, std::uint64_t pipNumber)
        : BaseCommand(CommandType::SetFullscreenSource), m_index(index), m_pipNumber(pipNumber)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
};

class SetCursorAreaSource : public BaseCommand
{
public:
    SetCursorAreaSource(std::uint64_t index, std::uint64_t pipNumber)
        : BaseCommand(CommandType::SetCursorAreaSource), m_index(index), m_pipNumber(pipNumber)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
};

class SetApplicationSource : public BaseCommand
{
public:
    SetApplicationSource(std::uint64_t index, std::uint64_t pipNumber, QString applicationCaption)
        : BaseCommand(CommandType::SetApplicationSource)
        , m_index(index)
        , m_pipNumber(pipNumber)
        , m_applicationCaption(std::move(applicationCaption))
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QString applicationCaption() const { return m_applicationCaption; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    QString m_applicationCaption;
};

class SetYoutubeSource : public BaseCommand
{
public:
    SetYoutubeSource(std::int32_t index, std::uint64_t pipNumber, QString url)
        : BaseCommand(CommandType::SetYoutubeSource), m_index(index), m_pipNumber(pipNumber), m_url(std::move(url))
    {
    }
    std::int32_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QString url() const { return m_url; }
    void execute(core::Core* core) override;

private:
    std::int32_t m_index;
    std::uint64_t m_pipNumber;
    QString m_url;
};

class SetBlankImageSource : public BaseCommand
{
public:
    SetBlankImageSource(std::uint64_t index, std::uint64_t pipNumber, QColor color)
        : BaseCommand(CommandType::SetBlankImageSource), m_index(index), m_pipNumber(pipNumber), m_color(color)
    {
    }
    std::uint64_t index() const { return m_index; }
    std::uint64_t pipNumber() const { return m_pipNumber; }
    QColor color() const { return m_color; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_pipNumber;
    QColor m_color;
};

} // namespace core::api::commands
