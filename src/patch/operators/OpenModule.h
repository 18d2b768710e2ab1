#pragma once

#include "foundation/notification/Broadcaster.h"
#include "patch/Patch.h"

class InspectedModule;
class Operator;

namespace ui
{

/**
    The module whose editor the context page shows: the last inspected step
    sequencer or arpeggiator. Inspecting a module of another kind, or several
    modules, keeps it; removing it from the patch clears it. Broadcasts on every
    change.

    Owned by the processor core, so it outlives every editor window; borrows the
    patch and the inspected module, which must outlive it. Message thread only.
*/
class OpenModule : public Broadcaster, public Broadcaster::Listener, public Patch::OpCollectionListener
{
public:
    /** Starts with no open module, whatever is inspected now. */
    OpenModule(Patch& patch, InspectedModule& inspected);
    ~OpenModule() override;

    /** The open module, or null. */
    Operator* getModule() const noexcept { return module; }

    /** The patch the open module comes from. */
    Patch& getPatch() const noexcept { return patch; }

    /** True for the step sequencers (type ids 1 to 4) and the arpeggiator (5). */
    static bool isOpenableType(int typeId) noexcept;

    void broadcasterChanged(Broadcaster& source) override;
    void operatorRemoved(Operator* op) override;

private:
    Patch& patch;
    InspectedModule& inspected;
    Operator* module = nullptr;

    JUCE_DECLARE_NON_COPYABLE(OpenModule)
};

} // namespace ui
