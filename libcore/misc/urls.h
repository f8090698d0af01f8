#pragma once

#include <QString>

// The catalogue of the program's links to the maker's web services.
namespace core::misc::urls {

// Fills every query argument of link that the program knows and that is present but empty: "v" the
// application version, "l" the interface language code, "p" the partner id and "appname" the application name.
// The values are form-encoded; every other part of the link is kept as it is. Callable from any thread.
QString processLinkArguments(QString const& link);

// The update service's description of the latest version: "/get_latestversion_mac.php" of updateHost (the
// general setting "update_host", trailing "/" dropped) with the program's arguments filled in. Empty when the host
// is empty or blank: the program has no update host of its own. Callable from any thread.
QString newVersionDescription(QString const& updateHost);

// The online effect catalogue: "/effects/catalog/?cat_id=%1" of the download site. The caller puts the catalogue
// number into %1. Built once; callable from any thread.
QString effectCatalogUrl();

// The page of the most downloaded effects: "/effects/top_downloadable/" of the download site. Built once.
QString topDownloadableEffectsUrl();

// The page for creating a new lower-third effect: "/effects/create" of the upload site, with the program's
// arguments filled in.
QString createNewLowerThirdEffect();

// The help centre's page on presentation sources: "/knowledge-base/powerpoint/#troubleshooting/". Built once.
QString presentationHelpPage();

} // namespace core::misc::urls
