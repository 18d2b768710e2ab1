#pragma once

#include "graph_editor/Rack.h"

#include <memory>

/**
    The graph canvas in a scrolling viewport, as the editor's page 1 shows it
    until the full graph page with its palette and toolbar takes its place.
    Opens at the stored scroll position of the shown level. Message thread.
*/
class RackPage : public juce::Component
{
public:
    explicit RackPage(const RackContext& context);
    ~RackPage() override;

    Rack& getRack() noexcept { return *rack; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** A letter the canvas left unused opens the add-object search with it. */
    bool keyPressed(const juce::KeyPress& key) override;

private:
    RackContext context;
    RackInsertPoint insertPoint;
    std::unique_ptr<Rack> rack;
    std::unique_ptr<Rack::RackContainer> container;
    juce::Viewport viewport;
    bool scrolled = false;
};

/** The page the composition root's page-1 maker shows. */
std::unique_ptr<RackPage> makeRackPage(const RackContext& context);
