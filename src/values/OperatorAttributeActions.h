#pragma once

/*
    Undoable edits of the structured operator attributes. Each reaches its
    attribute through a shared accessor on every perform and undo (a target that
    is gone throws std::bad_cast), writes through the attribute's own mutator and
    notifies. Message thread.
*/

#include "values/SetAreaAction.h"
#include "values/SetColourAction.h"
#include "values/SetNumPinsAction.h"
#include "values/SetPinNameAction.h"
#include "values/SetPinTypeAction.h"
#include "values/SetRtStringAction.h"
#include "values/SetVisibilityAction.h"
