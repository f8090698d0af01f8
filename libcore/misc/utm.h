#pragma once

#include <QString>

// The marketing tags of the web links: the term names the place in the interface from which a link was opened.
namespace core::misc::utm {

enum class TermId : int
{
    HowVideos = 0,       // "how_videos": the getting-started page
    Help,                // "help"
    WhatChromakey,       // "what_chromakey"
    VezmoraWebsite,      // "vezmora_website": the home page
    TermsOfService,      // "tos"
    PrivacyPolicy,       // "privacy_policy"
    PasswordRecovery,    // "password_recovery"
    CreateAccount,       // "create_account"
    HowToIpCamera,       // "how_to_ip_camera"
    HowToRtmp,           // "how_to_rtmp"
    HowToDesktopCapture, // "how_to_desktop_capture"
    DownloadAbout,       // "download_about": the product download from the about dialog
    DownloadUpdate,      // "download_update": the product download from the new-version notice
};

// The "utm_term" value of an id; empty, with an error logged, for a number that is no id.
QString getTermName(TermId id);

// One term, as the links take it.
class Term
{
public:
    explicit Term(TermId id);

    QString const& name() const { return m_name; }

private:
    QString m_name;
};

} // namespace core::misc::utm
