#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ActionHandler;
class RackSettings;

namespace rack
{

/**
    The graph options panel "Visual  Options" that the graph toolbar shows in
    the editor's hover box: the order labels to show ("Show Order:") and
    "Transparent Connections". Each change is one undoable step that sets the
    document's graph settings; the panel follows the settings, undo included.
    200 by 122 pixels. The settings and the action handler must outlive it.
*/
std::unique_ptr<juce::Component> makeOptionsDialog(RackSettings& settings, ActionHandler& actions);

} // namespace rack
