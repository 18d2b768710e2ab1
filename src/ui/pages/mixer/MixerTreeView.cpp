/*
 * Routes Return to the selected row, ahead of the tree's own key handling.
 */
#include "ui/pages/mixer/MixerTreeView.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/pages/mixer/BrowserNode.h"

bool MixerTreeView::keyPressed(const juce::KeyPress& key)
{
    if (getRootItem() != nullptr && keyboard::isReturnKey(key) && getNumSelectedItems() > 0)
    {
        // The key counts as handled even when the first selected row is not a browser item and
        // nothing is activated.
        activateFirstSelected();
        return true;
    }
    return juce::TreeView::keyPressed(key);
}

bool MixerTreeView::activateFirstSelected()
{
    auto* node = dynamic_cast<BrowserNode*>(getSelectedItem(0));
    if (node == nullptr)
        return false;
    node->activate();
    return true;
}
