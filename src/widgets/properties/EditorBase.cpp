#include "widgets/properties/EditorBase.h"

#include "widgets/popup/HoverBox.h"

void EditorBase::showHoverBox(juce::Component* content, juce::Rectangle<int> target, int flags)
{
    // One box at a time: the new one would otherwise open over a box nobody can reach any more.
    closeHoverBox();
    hoverBox = HoverBox::show(content, &getMainComponent(), target, flags != 0);
}

void EditorBase::closeHoverBox()
{
    // The box owns its content, so deleting it ends the content too.
    delete hoverBox.getComponent();
    hoverBox = nullptr;
}
