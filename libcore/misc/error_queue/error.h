#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace core::error {

// An error record that an engine component posts for the user interface. Readers tell the kinds apart by kind()
// and cast to the concrete class.
class IError
{
public:
    virtual ~IError() = default;

    std::int32_t kind() const { return m_kind; }

protected:
    explicit IError(std::int32_t kind) : m_kind(kind) {}

private:
    std::int32_t m_kind;
};

// The state database failed; nothing more is known.
class SQLiteError : public IError
{
public:
    static constexpr std::int32_t Kind = 1;

    SQLiteError() : IError(Kind) {}
};

// Which failure a microphone's capture reported. The audio engine maps the capture statuses 2 to 7 onto the values
// 0 to 5; every other failing status becomes Other.
enum class MicrophoneErrorType : std::int32_t
{
    CaptureStatus2 = 0,
    CaptureStatus3 = 1,
    CaptureStatus4 = 2,
    CaptureStatus5 = 3,
    CaptureStatus6 = 4,
    CaptureStatus7 = 5,
    Other = 6,
};

class Microphone : public IError
{
public:
    static constexpr std::int32_t Kind = 2;

    Microphone(QString const& name, MicrophoneErrorType type, QVariant const& platformError)
        : IError(Kind), m_name(name), m_type(type), m_platformError(platformError)
    {}

    QString name() const { return m_name; }
    MicrophoneErrorType microphoneErrorType() const { return m_type; }
    // The capture device's own error value, passed through unchanged.
    QVariant platformError() const { return m_platformError; }

private:
    QString m_name;
    MicrophoneErrorType m_type;
    QVariant m_platformError;
};

} // namespace core::error
