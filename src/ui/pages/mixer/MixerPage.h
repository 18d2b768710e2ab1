#pragma once

#include "ui/window/PagesContainer.h"

class UIEditor;
namespace mixer
{
class Selection;
}

namespace mixerpage
{
/**
    Page 5 of the editor window: makes the MixerFrame over the window's
    services and the instance's mixer selection; each showing points the
    sidebar at the mixer's source, and a page handed out again resets its
    meters first. The window and the selection outlive the page.
*/
ui::PageMaker makeMaker(UIEditor& window, mixer::Selection& selection);
} // namespace mixerpage
