#pragma once

class ActionHandler;
class AttributeSubscriptions;
class Patch;
class PerFrame;

namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}

namespace panel
{

/**
    What every panel controller takes from the editor: the patch its
    operators live in, the action handler that performs and records edits, the
    subscriptions that carry value changes from any thread to the message
    thread, the local mappings and key bindings of the mappable widgets, and
    the frame tick. All of them outlive every controller. Message thread.
*/
struct PanelServices
{
    Patch& patch;
    ActionHandler& actions;
    AttributeSubscriptions& subscriptions;
    controller::LocalMappings& localMappings;
    keyboard::Shortcuts& shortcuts;
    PerFrame& perFrame;
};

} // namespace panel
