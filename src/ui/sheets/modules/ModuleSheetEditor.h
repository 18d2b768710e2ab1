#pragma once

#include "widgets/properties/EditorBase.h"

#include <juce_core/juce_core.h>

class AttributeSubscriptions;
class Broadcaster;
class Patch;
class PerFrame;
class RackSettings;

namespace arrange
{
class AutomationCurves;
class Lanes;
} // namespace arrange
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

namespace mixer
{
class Mixer;
}

/**
    What a module's sheet needs of the editor beyond EditorBase: the patch, the
    subscriptions that carry attribute changes from any thread to the message
    thread, the graph's settings, the processor's setup and event orders, the
    panel's change broadcaster, the local mappings that make rows mapping
    targets, the document's scale library, and the mixer and the arrangement's
    curves and lanes that some sheets pick from. The editor window implements
    it; the orders, the mixer, the curves and the lanes may be null in an
    editor without a processor. Message thread.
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

    /** The frame tick that rows polling the audio thread register with; null in an editor without one, whose
        polling rows then show the value they were made with.
    */
    virtual PerFrame* getPerFrame() { return nullptr; }

    /** The mixer whose tracks a MIDI output can send to and whose nodes a plug-in automation picks; null in an
        editor without one. */
    virtual mixer::Mixer* getMixer() { return nullptr; }

    /** The names of the system's MIDI inputs and outputs, asked each time a device list is built. */
    virtual juce::StringArray getMidiInputNames() { return {}; }
    virtual juce::StringArray getMidiOutputNames() { return {}; }

    /** The arrangement's automation curves and the timeline's lanes; null in an editor without them. */
    virtual arrange::AutomationCurves* getAutomationCurves() { return nullptr; }
    virtual arrange::Lanes* getTimelineLanes() { return nullptr; }
};
