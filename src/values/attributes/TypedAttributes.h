#pragma once

/** The plain typed attribute kinds in one include. */

#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
