#pragma once

#include "ui/pages/graph/Rack.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

/**
    Small name tags beside pins and cables, shown after a delay in a layer of
    their own over the editor and wiped all at once by any pointer move onto
    something else, a key, a broadcast to the canvas or an open menu. Kind 0
    sits above its anchor tilted up, kind 2 below tilted down, any other kind
    below without tilt. Message thread.
*/
class Rack::ContextualLabels : private juce::Timer
{
public:
    struct Key
    {
        int kind = 0;
        int first = 0, second = 0;
        juce::String text;

        bool operator<(const Key& other) const
        {
            return std::tie(text, second, first, kind) <
                   std::tie(other.text, other.second, other.first, other.kind);
        }
    };

    class Label;

    explicit ContextualLabels(Rack& rack);
    ~ContextualLabels() override;

    /** Queues a label at a canvas point, shown after the delay unless cleared first; a key asked for twice
        before a clear gives one label. */
    void add(const Key& key, juce::Point<int> anchor, int delayMilliseconds);
    void clear();

    int getNumPending() const noexcept { return (int)pending.size(); }
    /** Whether the labels' timer runs: only while a label waits or is shown, never while idle. */
    bool isTicking() const noexcept { return isTimerRunning(); }
    int getNumShown() const noexcept;
    /** The labels made since the last clear, shown or pending. */
    std::vector<Label*> getLabels() const;

private:
    void timerCallback() override;
    juce::Component* layerParent() const;

    Rack& rack;
    std::map<Key, std::unique_ptr<Label>> labels;
    std::vector<std::pair<juce::uint32, Label*>> pending;
    std::unique_ptr<juce::Component> container;
    bool shown = false;
};

class Rack::ContextualLabels::Label : public juce::Component
{
public:
    Label(const Key& key, juce::Point<int> anchor, double zoom);

    const juce::String& getText() const noexcept { return text; }
    juce::Point<int> getCanvasPosition() const noexcept { return position; }
    juce::Rectangle<float> getBoundingBox() const noexcept { return boundingBox; }
    float getAngle() const noexcept { return angle; }

    void paint(juce::Graphics& g) override;

private:
    juce::String text;
    juce::Font font;
    juce::AffineTransform transform;
    juce::Rectangle<float> textArea, box, boundingBox;
    juce::DropShadowEffect shadow;
    juce::Point<int> position;
    float angle = 0.0f;
};
