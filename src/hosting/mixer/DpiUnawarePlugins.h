#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/AbstractAction.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <set>

namespace mixer
{

/**
    The plug-ins whose editor windows open without DPI awareness, by plug-in id
    (the configurations' "PluginId"). Empty at construction.

    Stored as an element with one "Id" child per id, in sorted order, whose text
    is the id. The processor core reads it from the settings at start-up and
    writes it back at teardown.

    Broadcasts after every change. Message thread.
*/
class DpiUnawarePlugins : public Broadcaster
{
public:
    /** A settings file is outside input: ids beyond this many are ignored on load. */
    static constexpr int maxIds = 4096;

    DpiUnawarePlugins() = default;

    bool contains(const juce::String& pluginId) const;
    int size() const noexcept { return static_cast<int>(ids.size()); }

    /** Inserts and broadcasts; does nothing when the id is present. */
    void add(const juce::String& pluginId);

    /** Erases and broadcasts; does nothing when the id is absent. */
    void remove(const juce::String& pluginId);

    /**
        Replaces the set with the non-empty texts of the element's "Id" children,
        at most maxIds distinct ids, and broadcasts once.
    */
    void load(const juce::XmlElement& element);

    /** Appends one "Id" child per id, in sorted order. */
    void save(juce::XmlElement& element) const;

    /** Adds the id when unaware is set, removes it otherwise; undo does the opposite. The set must outlive
        the action. */
    static std::shared_ptr<AbstractAction>
    makeSetPluginDpiAwarenessAction(DpiUnawarePlugins& set, const juce::String& pluginId, bool unaware);

private:
    std::set<juce::String> ids;
};

} // namespace mixer
