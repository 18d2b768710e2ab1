#pragma once

/** The plain typed attribute kinds in one include. */

#include "values/AttrEnum.h"
#include "values/AttrString.h"
#include "values/CnPodAttrBase.h"
#include "values/PodAttrBase.h"
