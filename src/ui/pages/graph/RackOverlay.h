#pragma once

#include "ui/pages/graph/Rack.h"

#include <array>
#include <memory>

/**
    The transparent layer over the module boxes, just behind the cable layer: it
    hands each pointer event to exactly one tool and paints the selected boxes'
    outlines and resize handles. A press picks the tool from what lies under the
    pointer; every release gives control back to the hover tool. Message thread.
*/
class Rack::Overlay : public juce::Component
{
public:
    /** A gesture handler; every body does nothing. */
    class Tool
    {
    public:
        virtual ~Tool() = default;
        virtual void mouseEnter(const juce::MouseEvent&) {}
        virtual void mouseExit(const juce::MouseEvent&) {}
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseDoubleClick(const juce::MouseEvent&) {}
        virtual bool mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) { return false; }
        virtual void modifierKeysChanged(const juce::ModifierKeys&) {}
    };

    static constexpr int toolCount = 9;

    explicit Overlay(Rack& rack);
    ~Overlay() override;

    /** Makes the tool of the kind active, handing it the event that caused the change when there is one. */
    void activate(int kind);
    Tool* getActiveTool() const noexcept { return active; }
    int getActiveKind() const noexcept;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void paint(juce::Graphics& g) override;

private:
    Rack& rack;
    std::array<std::unique_ptr<Tool>, toolCount> tools;
    Tool* active = nullptr;
};
