#include "mappings/SimpleMapping.h"

#include <algorithm>

namespace controller
{

SimpleMapping::SimpleMapping(juce::Component& o, const Tag& t, LocalMappings& m, keyboard::Shortcuts& s)
    : owner(o), target(t), mappings(m), shortcuts(s)
{
    mappings.addListener(this);

    for (int i = 0; i < mappings.getNumMappings(); ++i)
        if (auto* mapping = mappings.getMapping(i); mapping != nullptr && mapping->getSinkTag() == target)
        {
            tracked.push_back(mapping);
            mapping->addEventHandler(this);
        }

    current = mappings.getTarget() == target;
    mappingMode = mappings.isMappingMode();
}

SimpleMapping::~SimpleMapping()
{
    for (auto* mapping : tracked)
        mapping->removeEventHandler(this);

    mappings.removeListener(this);
}

void SimpleMapping::paintOverlay(juce::Graphics& g)
{
    mappings.paintOverlay(g, owner.getLocalBounds(), current, tracked);
}

void SimpleMapping::mapperChanged()
{
    const auto nowCurrent = mappings.getTarget() == target;
    const auto nowMode = mappings.isMappingMode();

    if (nowCurrent != current || nowMode != mappingMode)
    {
        current = nowCurrent;
        mappingMode = nowMode;
        owner.repaint();
    }
}

void SimpleMapping::mappingAdded(Mapping* mapping)
{
    if (mapping == nullptr || !(mapping->getSinkTag() == target))
        return;

    tracked.push_back(mapping);
    mapping->addEventHandler(this);
    owner.repaint();
}

void SimpleMapping::mappingRemoved(Mapping* mapping)
{
    auto found = std::find(tracked.begin(), tracked.end(), mapping);

    if (found == tracked.end())
        return;

    mapping->removeEventHandler(this);
    tracked.erase(found);
    owner.repaint();
}

} // namespace controller
