#pragma once

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace testsupport
{

/**
    An editor's controller mappings with nothing mapped yet: the mapper on a
    jobs thread of its own and the local mappings over it, both gone before
    the mappings they watch.
*/
struct LocalMappingsRig
{
    LocalMappingsRig(ActionHandler& actions, keyboard::Shortcuts& shortcuts)
        : mapper(std::make_unique<ControllerMapper>(mappings, jobs, actions, shortcuts)),
          local(std::make_unique<controller::LocalMappings>(mappings, *mapper, actions, shortcuts))
    {
    }

    ~LocalMappingsRig()
    {
        local.reset();
        mapper.reset();
    }

    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    events::InnerEventQueue queue;
    ControllerMappings mappings{sources, sinks, queue};
    juce::TimeSliceThread jobs{"jobs"};
    std::unique_ptr<ControllerMapper> mapper;
    std::unique_ptr<controller::LocalMappings> local;
};

} // namespace testsupport
