/*
 * Loads a copy of an SVG and fills its named groups before handing it out, so that the caller
 * receives a finished drawable.
 */
#include "widgets/gfx/Icons.h"

#include "foundation/resources/SvgResourceHolder.h"
#include "widgets/gfx/GroupActions.h"

#include <stdexcept>

std::unique_ptr<juce::Drawable> loadRecolouredSvg(const juce::String& path,
                                                  const std::vector<SvgGroupColour>& groups)
{
    auto* holder = SvgResourceHolder::getInstance();

    if (holder == nullptr)
        return nullptr;

    std::unique_ptr<juce::Drawable> drawable;

    try
    {
        drawable = holder->createCopy(path);
    }
    catch (const std::runtime_error&)
    {
        // Only runtime errors turn into a null result; other exceptions reach the caller.
        return nullptr;
    }

    // Groups are filled in list order, so for nested groups the later entry wins.
    for (const auto& group : groups)
    {
        gfx::FillGroupAction fill(group.colour);
        gfx::applyToGroup(drawable.get(), group.group, fill);
    }

    return drawable;
}

std::unique_ptr<juce::Drawable> loadIcon(const juce::String& path, juce::Colour colour)
{
    return loadRecolouredSvg(path, {{"icon", colour}});
}
