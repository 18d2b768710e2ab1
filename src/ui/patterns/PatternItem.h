#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatternThumbnail;

/**
    A pop-up menu item that shows one pattern: a disc in the pattern's colour
    with its thumbnail inside, the pattern's name and index, and its
    description; a white ring marks the pattern currently chosen. Choosing it
    closes the menu with the item's id.

    The item does not listen to disposal: its menu must not outlive the
    patterns it shows. Message thread.
*/
class PatternItem : public juce::PopupMenu::CustomComponent
{
public:
    /** A new item for juce::PopupMenu::addCustomItem; the thumbnail is not owned. */
    static std::unique_ptr<PatternItem> create(PatternThumbnail* thumbnail, bool current);

    PatternItem(PatternThumbnail* thumbnail, bool current);

    /** 240 × 42. */
    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;

private:
    PatternThumbnail* const thumbnail;
    const bool current;
};
