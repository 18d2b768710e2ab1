#include "widgets/gfx/Icons.h"

#include "foundation/resources/SvgResourceHolder.h"
#include "widgets/gfx/GroupActions.h"

std::unique_ptr<juce::Drawable> loadRecolouredSvg(const juce::String& path,
                                                  const std::vector<SvgGroupColour>& groups)
{
    auto* holder = SvgResourceHolder::getInstance();

    if (holder == nullptr)
        return nullptr;

    auto drawable = holder->createCopy(path);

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
