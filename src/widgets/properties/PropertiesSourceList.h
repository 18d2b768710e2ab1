#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class PropertiesSource;

/**
    The editor window's ordered list of the pages' properties sources, which
    it does not own: pages add their source when they are built and remove it
    when they go. Message thread.
*/
class PropertiesSourceList
{
public:
    /** Appends without a duplicate check. */
    void add(PropertiesSource* source);
    /** Removes every occurrence. */
    void remove(PropertiesSource* source);
    /** The first source with exactly that name, or null. */
    PropertiesSource* findByName(const juce::String& name) const;

    int size() const noexcept { return static_cast<int>(sources.size()); }
    PropertiesSource* get(int index) const { return sources[static_cast<size_t>(index)]; }

private:
    std::vector<PropertiesSource*> sources;
};
