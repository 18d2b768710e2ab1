#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ui
{
/**
    A vertical stack of option groups, each as tall as it asks, with a divider
    line on the first pixel row of every group after the first. Any group's
    broadcast (its height may have changed) makes the view broadcast, so that
    its owner lays it out again. The groups are the owner's. Message thread.
*/
class ExpandableView : public juce::Component, private Broadcaster::Listener, public Broadcaster
{
public:
    class Group : public Broadcaster, public juce::Component
    {
    public:
        ~Group() override = default;
        virtual int getRequiredHeight() = 0;
    };

    class Divider : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff1e1e1e)); }
    };

    ExpandableView() = default;
    ~ExpandableView() override;

    void addGroup(Group* group);
    /** Stops following the groups and lets them go; their owner calls it before deleting them. */
    void removeAllGroups();
    const std::vector<Group*>& getGroups() const noexcept { return groups; }
    /** The sum of the groups' heights. */
    int getRequiredHeight() const;

    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    std::vector<Group*> groups;
    std::vector<std::unique_ptr<Divider>> dividers;

    JUCE_DECLARE_NON_COPYABLE(ExpandableView)
};

/** Scrolls the first viewport above the component until the component's bottom edge is visible. */
void scrollIntoView(juce::Component& component);
} // namespace ui
