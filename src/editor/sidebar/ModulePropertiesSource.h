#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertiesSource.h"

class InspectedModule;
class Operator;
class Patch;

/**
    The source named "module": the patch's inspected operator (the selection's
    only member), or null. Follows the inspected module and broadcasts when
    its operator changes. The patch and the inspected module must outlive it.
    Message thread.
*/
class ModulePropertiesSource : public PropertiesSource, private Broadcaster::Listener
{
public:
    static constexpr const char* sourceName = "module";

    ModulePropertiesSource(Patch& patch, InspectedModule& inspected);
    ~ModulePropertiesSource() override;

    PropertiesProvider* getProvider() override;

    /** Takes the inspected operator; broadcasts when it changed. */
    void update();

private:
    void broadcasterChanged(Broadcaster&) override { update(); }

    Patch& patch;
    InspectedModule& inspected;
    Operator* current = nullptr;
};
