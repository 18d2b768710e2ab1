#pragma once

#include "ui/pages/timeline/MetreDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Body;
class StandardSpinner;

/**
    The small dialog that sets the tempo of one bar: a spinner of beats per
    minute (1 to 999 in steps of 0.01). "OK" or Return records the tempo as
    one undo step; the rest is as every metre dialog does.
*/
class TempoDialog : public MetreDialog
{
public:
    static constexpr int width = 262;
    static constexpr int height = 110;
    /** Half the width: the rows open the dialog centred on the pointer. */
    static constexpr int centreOffset = width / 2;

    /** The tempo stored at exactly that bar, or 120 when the bar has none. */
    static double initialTempo(Body& body, int bar);

    /**
        Shows the dialog for the bar with its top-left corner at the point
        (body coordinates), kept inside the editor's main component.
    */
    static void show(Body& body, int bar, juce::Point<int> point);

    TempoDialog(Body& body, int bar, double tempo);
    ~TempoDialog() override;

    StandardSpinner& getSpinner() const noexcept { return *spinner; }

private:
    void record(Body& body) override;

    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<StandardSpinner> spinner;

    JUCE_DECLARE_NON_COPYABLE(TempoDialog)
};
