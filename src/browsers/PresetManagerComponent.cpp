#include "browsers/PresetManagerComponent.h"
