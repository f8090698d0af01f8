#pragma once

#include <QSharedPointer>
#include <QString>

namespace core::api::commands {
class BaseCommand;
}

namespace core::api::results {

// What one command produced: the command itself and, for a failure, one of the fixed error texts. Kinds with a
// payload derive from it; a failure is always a plain GeneralResult.
class GeneralResult
{
public:
    GeneralResult(QSharedPointer<core::api::commands::BaseCommand> command, QString error);
    virtual ~GeneralResult();

    QSharedPointer<core::api::commands::BaseCommand> command() const;
    bool isOk() const;
    QString error() const;

private:
    QSharedPointer<core::api::commands::BaseCommand> m_command;
    QString m_error;
};

} // namespace core::api::results

namespace core::api::errors {

// The protocol's error texts, sent as they stand.
inline constexpr char const kInternalError[] = "internal error";
inline constexpr char const kBadBoxIndex[] = "bad box index";
inline constexpr char const kBadPresetType[] = "bad preset type";
inline constexpr char const kBadBoxType[] = "bad box type";
inline constexpr char const kBadValue[] = "bad value";
inline constexpr char const kBadLayerNumber[] = "bad layer number";
inline constexpr char const kUnknownFormat[] = "unknown format";
inline constexpr char const kNoSuchCamera[] = "no such camera";
inline constexpr char const kNoSuchApplication[] = "no such application";
inline constexpr char const kCantSaveImage[] = "can't save image";
inline constexpr char const kResolutionIsDisabled[] = "resolution is disabled";
inline constexpr char const kWrongKey[] = "wrong key";
inline constexpr char const kExpiredSessionToken[] = "expired session token";

} // namespace core::api::errors
