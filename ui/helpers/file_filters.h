#pragma once

#include <QString>

namespace ui::helpers {

// The file-dialog filter of presentations: "Presentation (*.ppt *.pptx *.key)", translated.
QString openPresentationFilter();

} // namespace ui::helpers
