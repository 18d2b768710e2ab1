#pragma once

#include "widgets/lookandfeel/RYNTreeView.h"

/**
    The plug-in browser's tree: Return with a row selected activates the
    first selected browser item (adds its plug-in to the mixer); every other
    key is the tree's own. Message thread.
*/
class MixerTreeView : public RYNTreeView
{
public:
    MixerTreeView() = default;

    bool keyPressed(const juce::KeyPress& key) override;
    /** Activates the first selected row when it is a browser item; false when there is none. */
    bool activateFirstSelected();
};
