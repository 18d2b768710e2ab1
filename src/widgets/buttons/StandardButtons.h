#pragma once

#include "widgets/buttons/SvgPushButton.h"

#include <memory>

namespace component
{

/** A "+" push button ("plugin/add.svg", inset 3): style colour 9, 10 when over or pressed. */
std::unique_ptr<mivo::SvgPushButton> makeAddButton();

/** A 16 × 16 close button ("plugin/full-close.svg", inset 3) in the same colours. */
std::unique_ptr<mivo::SvgPushButton> makeCloseButton();

} // namespace component
