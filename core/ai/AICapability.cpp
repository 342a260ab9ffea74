/*
 * Turns a capability into the full sentence that says it is switched off, a plain lookup that
 * keeps no state and reads no flag, so asking AIAccess::allows is left to the caller.
 */
#include "ai/AICapability.h"

namespace zelk {

using namespace Qt::Literals::StringLiterals;

QString turnedOffMessage(AICapability capability)
{
    // There is no default, so a compiler that warns about unhandled enumerators points here when
    // AICapability gains one.
    switch (capability) {
    case AICapability::read: return u"Reading notes is turned off in Zelk."_s;
    case AICapability::search: return u"Search is turned off in Zelk."_s;
    case AICapability::file: return u"Filing notes is turned off in Zelk."_s;
    case AICapability::createNotes: return u"Creating notes is turned off in Zelk."_s;
    case AICapability::createFolders: return u"Creating projects, areas and topics is turned off in Zelk."_s;
    case AICapability::append: return u"Adding to notes is turned off in Zelk."_s;
    case AICapability::editNotes: return u"Editing notes is turned off in Zelk."_s;
    case AICapability::manageTasks: return u"Managing tasks is turned off in Zelk."_s;
    case AICapability::editDiagrams: return u"Creating and editing diagrams is turned off in Zelk."_s;
    case AICapability::manageFolders: return u"Renaming and moving folders is turned off in Zelk."_s;
    case AICapability::trash: return u"Moving things to the Trash is turned off in Zelk."_s;
    case AICapability::sync: return u"Syncing is turned off in Zelk."_s;
    case AICapability::readEmail: return u"Reading email is turned off in Zelk."_s;
    case AICapability::draftEmail: return u"Drafting email is turned off in Zelk."_s;
    case AICapability::manageEmail: return u"Organizing email is turned off in Zelk."_s;
    }
    // Reached only by a value outside the enumerators, such as a cast from 15 when they run from 0
    // to 14; the caller then gets a null QString.
    return {};
}

} // namespace zelk
