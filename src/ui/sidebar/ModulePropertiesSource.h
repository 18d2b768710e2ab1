#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertiesSource.h"

#include <memory>

class InspectedModule;
class Operator;
class Patch;
class SheetLookup;

/**
    The source named "module": the patch's inspected operator (the selection's
    only member), or null, with the sheet the lookup has for it. Follows the
    inspected module and broadcasts when its operator changes. The patch, the
    inspected module and the lookup must outlive it. Message thread.
*/
class ModulePropertiesSource : public PropertiesSource, private Broadcaster::Listener
{
public:
    static constexpr const char* sourceName = "module";

    ModulePropertiesSource(Patch& patch, InspectedModule& inspected, SheetLookup& sheets);
    ~ModulePropertiesSource() override;

    std::shared_ptr<PropertiesProvider> getProvider() override;

    /** The operator the provider stands for; null when there is none. */
    Operator* getOperator() const noexcept { return current; }

    /** Takes the inspected operator; broadcasts when it changed. */
    void update();

private:
    void broadcasterChanged(Broadcaster&) override { update(); }

    Patch& patch;
    InspectedModule& inspected;
    SheetLookup& sheets;
    Operator* current = nullptr;
    std::shared_ptr<PropertiesProvider> provider;
};
