#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The preset manager, shown over the whole editor window: in open mode it
    lists the library's presets and loads the chosen one, in save mode it
    saves the document under the name, author and folder the user gives.

    (Skeleton: completed with the browsers.)
*/
class PresetManagerComponent : public juce::Component
{
public:
    static constexpr int openMode = 0;
    static constexpr int saveMode = 1;

    /** Runs once when the manager closes; the manager owns it. */
    class CloseCallback
    {
    public:
        virtual ~CloseCallback() = default;
        virtual void closed(bool accepted) = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetManagerClosed(PresetManagerComponent& manager, bool accepted) = 0;
    };
};
