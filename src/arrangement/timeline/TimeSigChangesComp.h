#pragma once

#include "arrangement/timeline/ArrangeFrame.h"
#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <vector>

class Body;
class VisibleTime;

/**
    The ruler's time-signature row (standalone program, or a plug-in with
    internal sync): numerator over denominator at every change in view, cut
    2 px before the next change's line. A left press on a signature, or a
    double click, opens the time-signature dialog for its bar; any other
    press moves the caret, and the right button offers "Add Time Signature",
    or "Edit Time Signature" and "Remove Time Signature" (never at bar 0),
    for the bar under the pointer.

    Made by the ruler; the body outlives it. Message thread.
*/
class TimeSigChangesComp : public juce::Component, private Broadcaster::Listener
{
public:
    static constexpr int rowHeight = 32;

    struct Item
    {
        int bar = 0;
        std::int64_t tick = 0;
        int x = 0;
        int numerator = 4;
        int denominator = 4;
        int width = 0; // the wider of the two numbers' texts
    };

    /** What the menu's answer needs: the bar and where the press was. */
    struct MenuStruct
    {
        int bar = 0;
        juce::Point<int> position;
    };

    enum MenuItem
    {
        editOrAddItem = 1,
        removeItem = 2
    };

    TimeSigChangesComp(Body& body, VisibleTime& visibleTime);
    ~TimeSigChangesComp() override;

    /** The page's operations, which open the dialogs once the page has made them; the row opens them
        itself until then. */
    void setOperations(ArrangeFrame::Operations* pageOperations) noexcept { operations = pageOperations; }

    const std::vector<Item>& getItems() const noexcept { return items; }
    /** The hovered item's index, or none. */
    std::optional<size_t> getHovered() const noexcept { return hovered; }
    /** The first item whose area (8 px wider than its text, without the bottom pixel row) holds the point. */
    std::optional<size_t> itemAt(juce::Point<int> point) const;

    /** The right-button menu for a bar. */
    juce::PopupMenu makeMenu(int bar) const;
    /** Acts on the menu's answer (0: dismissed) and gives back the body's busy count. */
    void menuChosen(int result, MenuStruct menu);

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

private:
    void broadcasterChanged(Broadcaster&) override;
    void rebuild();
    void setHovered(std::optional<size_t> item);
    juce::Rectangle<int> areaOf(const Item& item) const;
    void openDialog(int bar, int pressX);

    Body& body;
    VisibleTime& visibleTime;
    std::vector<Item> items;
    std::optional<size_t> hovered;
    juce::Font font;
    ArrangeFrame::Operations* operations = nullptr;

    JUCE_DECLARE_NON_COPYABLE(TimeSigChangesComp)
};
