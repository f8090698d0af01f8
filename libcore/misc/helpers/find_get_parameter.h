#pragma once

#include <QString>

namespace core::misc::helpers {

// The value of the first parameter of that name (compared ignoring case) in the query of the URL, that is the text
// after its last "?"; a null QString when there is none. Pieces are split at "&" and "=" with empty parts dropped,
// and only a piece of exactly a name and a value counts. Nothing is percent-decoded, and a fragment stays part of
// the last value.
QString findGETParameter(QString const& url, QString const& name);

} // namespace core::misc::helpers
