#pragma once

#include "mappings/LocalMappings.h"
#include "mappings/SimpleMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace controller::detail
{

/**
    The child that covers a mappable widget. In mapping mode it paints the
    widget's highlight and mapping labels, takes the keyboard focus when the
    widget holds it and swallows every click, so the widget does not react;
    outside mapping mode it wants no focus and lets every click through. In
    every mode a press on the widget (or any child) makes the widget the
    current target, and a right click opens the mapping menu. Keys are never
    used here: they travel on to the widget, which offers them to its
    SimpleMapping first. The highlight and labels are kept as a picture and
    drawn again only when their size, the target state or the labels change,
    since a page may show a hundred mappable widgets. Message thread.
*/
class MappingOverlay : public juce::Component, private LocalMappings::Listener
{
public:
    /** The widget and the mapping must outlive the overlay. */
    MappingOverlay(juce::Component& target, SimpleMapping& mapping, LocalMappings& localMappings);
    ~MappingOverlay() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }

private:
    class MouseEvents : public juce::MouseListener
    {
    public:
        explicit MouseEvents(SimpleMapping* m) : mapping(m) {}
        void mouseDown(const juce::MouseEvent& e) override;

    private:
        SimpleMapping* mapping;
    };

    /** What the drawing depends on; the picture is drawn again only when it changes. */
    struct Look
    {
        int width = 0, height = 0;
        float scale = 1.0f;
        bool current = false;
        std::vector<std::pair<juce::String, bool>> labels;
        bool operator==(const Look& other) const;
    };

    void mapperChanged() override { applyMappingMode(); }
    void applyMappingMode();

    Look look;
    juce::Image picture;

    juce::Component& target;
    SimpleMapping& mapping;
    LocalMappings& localMappings;
    std::unique_ptr<MouseEvents> mouseEvents;

    JUCE_DECLARE_NON_COPYABLE(MappingOverlay)
};

} // namespace controller::detail
