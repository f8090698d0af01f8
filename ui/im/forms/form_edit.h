#pragma once

#include "ui/controls/line_edit/line_edit.h"

namespace ui::im {

// The field of the contact forms and dialogs.
using FormEdit = ui::controls::LineEdit;

} // namespace ui::im
