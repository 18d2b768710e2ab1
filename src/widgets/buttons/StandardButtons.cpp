/*
 * Builds icon push buttons with a shared inset and palette colours, and hands their ownership to
 * the caller.
 */
#include "widgets/buttons/StandardButtons.h"

#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace component
{

namespace
{

std::unique_ptr<mivo::SvgPushButton> makeIconButton(const juce::String& path)
{
    auto button = std::make_unique<mivo::SvgPushButton>();
    button->setInset(3.0f);
    button->setImage(0, loadIcon(path, getStyleColour(9)));
    button->setImage(1, loadIcon(path, getStyleColour(10)));
    // Slots 1 and 2 show the same picture, yet it is loaded for each of them separately.
    button->setImage(2, loadIcon(path, getStyleColour(10)));
    return button;
}

} // namespace

std::unique_ptr<mivo::SvgPushButton> makeAddButton()
{
    return makeIconButton("plugin/add.svg");
}

std::unique_ptr<mivo::SvgPushButton> makeCloseButton()
{
    auto button = makeIconButton("plugin/full-close.svg");
    // Only the close button gets a size here; makeAddButton leaves sizing to its caller.
    button->setSize(16, 16);
    return button;
}

} // namespace component
