#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace library
{

/**
    The three icons of the library's items, loaded once per process on first
    use and deleted at shutdown. Message thread.
*/
class LibIcons : public juce::DeletedAtShutdown
{
public:
    enum Icon
    {
        folder,
        macro,
        module
    };

    /** Null when the asset is missing. */
    static juce::Drawable* get(Icon icon);

    ~LibIcons() override;

private:
    LibIcons();

    std::unique_ptr<juce::Drawable> icons[3];
};

} // namespace library
