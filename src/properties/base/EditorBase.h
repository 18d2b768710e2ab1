#pragma once

class ActionHandler;

namespace juce
{
class Component;
}

/**
    What property sheets use of the editor window they are shown in: the
    action handler through which every edit is performed and recorded, and the
    main component inside which pop-ups such as colour pickers open.

    Declared here, below the editor, so that sheets of lower libraries can be
    built; the editor window implements it. Message thread.
*/
class EditorBase
{
public:
    virtual ~EditorBase() = default;

    virtual ActionHandler& getActionHandler() = 0;
    virtual juce::Component& getMainComponent() = 0;
};
