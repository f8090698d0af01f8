#pragma once

#include "libcore/api/commands/base_command.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/transition/type.h"

#include <QString>

#include <chrono>
#include <cstdint>

// The commands about the program as a whole: its window, the output, the account's sign-in, stills and quitting.
// Each runs on the UI thread and emits one result before execute returns.
namespace core::api::commands {

class ExitApplication : public BaseCommand
{
public:
    ExitApplication() : BaseCommand(CommandType::ExitApplication) {}
    void execute(core::Core* core) override;
};

class GetApplicationSources : public BaseCommand
{
public:
    GetApplicationSources() : BaseCommand(CommandType::GetApplicationSources) {}
    void execute(core::Core* core) override;
};

class GetAuthorizationState : public BaseCommand
{
public:
    GetAuthorizationState() : BaseCommand(CommandType::GetAuthorizationState) {}
    void execute(core::Core* core) override;
};

class GetAvailableWebcams : public BaseCommand
{
public:
    GetAvailableWebcams() : BaseCommand(CommandType::GetAvailableWebcams) {}
    void execute(core::Core* core) override;
};

class GetCurrentResolution : public BaseCommand
{
public:
    GetCurrentResolution() : BaseCommand(CommandType::GetCurrentResolution) {}
    void execute(core::Core* core) override;
};

class GetUiState : public BaseCommand
{
public:
    GetUiState() : BaseCommand(CommandType::GetUiState) {}
    void execute(core::Core* core) override;
};

class GetVideoResolutions : public BaseCommand
{
public:
    GetVideoResolutions() : BaseCommand(CommandType::GetVideoResolutions) {}
    void execute(core::Core* core) override;
};

class HideOrShowUi : public BaseCommand
{
public:
    // true asks for the main window hidden, false for it shown.
    explicit HideOrShowUi(bool hidden) : BaseCommand(CommandType::HideOrShowUi), m_hidden(hidden) {}
    bool isHidden() const { return m_hidden; }
    void execute(core::Core* core) override;

private:
    bool m_hidden;
};

class Login : public BaseCommand
{
public:
    Login(QString account, QString password)
        : BaseCommand(CommandType::Login), m_account(std::move(account)), m_password(std::move(password))
    {}
    QString account() const { return m_account; }
    // No accessor for the password: the answer never repeats it.
    void execute(core::Core* core) override;

private:
    QString m_account;
    QString m_password;
};

class Logout : public BaseCommand
{
public:
    Logout() : BaseCommand(CommandType::Logout) {}
    void execute(core::Core* core) override;
};

class SaveImage : public BaseCommand
{
public:
    // path is the folder the still goes into.
    SaveImage(std::uint64_t index, QString path)
        : BaseCommand(CommandType::SaveImage), m_index(index), m_path(std::move(path))
    {}
    std::uint64_t index() const { return m_index; }
    QString path() const { return m_path; }
    void execute(core::Core* core) override;

private:
    std::uint64_t m_index;
    QString m_path;
};

class SetTransitionType : public BaseCommand
{
public:
    // type 18 stands for a name the protocol does not know.
    SetTransitionType(core::video::transition::Type type, std::chrono::milliseconds duration)
        : BaseCommand(CommandType::SetTransitionType), m_type(type), m_duration(duration)
    {}
    core::video::transition::Type transitionType() const { return m_type; }
    std::chrono::milliseconds duration() const { return m_duration; }
    void execute(core::Core* core) override;

private:
    core::video::transition::Type m_type;
    std::chrono::milliseconds m_duration;
};

class SetVideoResolution : public BaseCommand
{
public:
    explicit SetVideoResolution(core::video::resolution::Type resolution)
        : BaseCommand(CommandType::SetVideoResolution), m_resolution(resolution)
    {}
    core::video::resolution::Type resolution() const { return m_resolution; }
    void execute(core::Core* core) override;

private:
    core::video::resolution::Type m_resolution;
};

} // namespace core::api::commands
