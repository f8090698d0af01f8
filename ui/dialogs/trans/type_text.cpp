/*
 * Turns a transition type into its translated name, for the rows of the type list and the label of
 * the selector. The lookup runs anew in each call, so the result is in the language installed at
 * that moment, and a text stored earlier does not change with it.
 */
#include "ui/dialogs/trans/type_text.h"

#include <QCoreApplication>

namespace ui::dialogs::trans {

QString typeText(core::video::transition::Type type)
{
    using core::video::transition::Type;
    // There is no default case, so a compiler that checks switches over enums can report a type
    // added without a name.
    switch (type) {
    case Type::Crossfade:
        // Context and source text together are the key of a translation, so changing either one
        // loses the existing translations; Qt then returns the source text itself.
        return QCoreApplication::translate("TransTab", "Crossfade");
    case Type::ThroughBlack:
        return QCoreApplication::translate("TransTab", "Through Black");
    case Type::ThroughWhite:
        return QCoreApplication::translate("TransTab", "Through White");
    case Type::FlowHorizontal:
        return QCoreApplication::translate("TransTab", "Flow Horizontal");
    case Type::FlowVertical:
        return QCoreApplication::translate("TransTab", "Flow Vertical");
    case Type::WipeHorizontal:
        return QCoreApplication::translate("TransTab", "Wipe Horizontal");
    case Type::WipeVertical:
        return QCoreApplication::translate("TransTab", "Wipe Vertical");
    case Type::PopupTopLeft:
        return QCoreApplication::translate("TransTab", "Popup Top-Left");
    case Type::PopupTopRight:
        return QCoreApplication::translate("TransTab", "Popup Top-Right");
    case Type::PopupBottomLeft:
        return QCoreApplication::translate("TransTab", "Popup Bottom-Left");
    case Type::PopupBottomRight:
        return QCoreApplication::translate("TransTab", "Popup Bottom-Right");
    case Type::PopupCenter:
        return QCoreApplication::translate("TransTab", "Popup Center");
    case Type::SplitOutHorizontal:
        return QCoreApplication::translate("TransTab", "Split Out Horizontal");
    case Type::SplitOutVertical:
        return QCoreApplication::translate("TransTab", "Split Out Vertical");
    case Type::SplitInHorizontal:
        return QCoreApplication::translate("TransTab", "Split In Horizontal");
    case Type::SplitInVertical:
        return QCoreApplication::translate("TransTab", "Split In Vertical");
    case Type::Random:
        return QCoreApplication::translate("TransTab", "Random");
    // This name is looked up in the Mix context, unlike the others, which use TransTab.
    case Type::Cut:
        return QCoreApplication::translate("Mix", "Cut");
    }
    // Reached only by a value outside the cases above, such as an integer cast to Type.
    return QString();
}

} // namespace ui::dialogs::trans
