/*
 * Maps each term id to the fixed text that links carry; a Term looks its text up once, on
 * construction, and keeps it.
 */
#include "libcore/misc/utm.h"

#include "libcore/log/log_wrapper.h"

namespace core::misc::utm {

QString getTermName(TermId id)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out an id added to TermId without a text here.
    switch (id) {
    case TermId::HowVideos:
        return QStringLiteral("how_videos");
    case TermId::Help:
        return QStringLiteral("help");
    case TermId::WhatChromakey:
        return QStringLiteral("what_chromakey");
    case TermId::VezmoraWebsite:
        return QStringLiteral("vezmora_website");
    case TermId::TermsOfService:
        return QStringLiteral("tos");
    case TermId::PrivacyPolicy:
        return QStringLiteral("privacy_policy");
    case TermId::PasswordRecovery:
        return QStringLiteral("password_recovery");
    case TermId::CreateAccount:
        return QStringLiteral("create_account");
    case TermId::HowToIpCamera:
        return QStringLiteral("how_to_ip_camera");
    case TermId::HowToRtmp:
        return QStringLiteral("how_to_rtmp");
    case TermId::HowToDesktopCapture:
        return QStringLiteral("how_to_desktop_capture");
    case TermId::DownloadAbout:
        return QStringLiteral("download_about");
    case TermId::DownloadUpdate:
        return QStringLiteral("download_update");
    }
    // Reached only by a number cast to TermId that matches no enumerator, such as 13; a Term built
    // from it has a null name.
    VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Unable to find term id " << int(id);
    return QString();
}

Term::Term(TermId id) : m_name(getTermName(id)) {}

} // namespace core::misc::utm
