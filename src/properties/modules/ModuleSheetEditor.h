#pragma once

#include "properties/base/EditorBase.h"

class AttributeSubscriptions;
class Broadcaster;
class Patch;
class RackSettings;

namespace graph
{
class Order;
}

namespace controller
{
class LocalMappings;
}

namespace scale
{
class Scales;
}

/**
    What a module's sheet needs of the editor beyond EditorBase: the patch, the
    subscriptions that carry attribute changes from any thread to the message
    thread, the graph's settings, the processor's setup and event orders, the
    panel's change broadcaster, the local mappings that make rows mapping
    targets and the document's scale library. The editor window implements it; the orders may
    be null in an editor without a processor. Message thread.
*/
class ModuleSheetEditor : public EditorBase
{
public:
    virtual Patch& getPatch() = 0;
    virtual AttributeSubscriptions& getAttributeSubscriptions() = 0;
    virtual RackSettings& getRackSettings() = 0;
    virtual graph::Order* getSetupOrder() = 0;
    virtual graph::Order* getEventOrder() = 0;
    /** Broadcasts after every edit of what the panel shows. */
    virtual Broadcaster& getDashboardChange() = 0;
    virtual controller::LocalMappings& getLocalMappings() = 0;
    virtual scale::Scales& getScales() = 0;
};
