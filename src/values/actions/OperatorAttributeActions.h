#pragma once

/*
    Undoable edits of the structured operator attributes. Each reaches its
    attribute through a shared accessor on every perform and undo (a target that
    is gone throws std::bad_cast), writes through the attribute's own mutator and
    notifies. Message thread.
*/

#include "values/actions/SetAreaAction.h"
#include "values/actions/SetColourAction.h"
#include "values/actions/SetNumPinsAction.h"
#include "values/actions/SetPinNameAction.h"
#include "values/actions/SetPinTypeAction.h"
#include "values/actions/SetRtStringAction.h"
#include "values/actions/SetVisibilityAction.h"
