#pragma once

#include "ui/pages/mixer/MixerFrame.h"
#include "ui/window/PagesContainer.h"

#include <functional>

namespace mixerpage
{
/**
    Page 5 of the editor window: makes the MixerFrame over the services that
    the function makes when the page is first needed; each showing points the
    sidebar at the mixer's source, and a page handed out again resets its
    meters first. Whatever the services refer to outlives the page.
*/
ui::PageMaker makeMaker(std::function<MixerFrame::Services()> makeServices);
} // namespace mixerpage
