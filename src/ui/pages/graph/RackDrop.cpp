/*
 * Lets a palette item be dragged over the canvas and dropped as a new block. The first question
 * about a drag looks the block up and stores the verdict in dropPreview; moves then create and
 * place an indicator, and the drop adds the block where the indicator stands. Leaving, dropping or
 * a drag with another description discards the preview, so at most one exists at a time.
 */
#include "foundation/text/NumericHelpers.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackOverlay.h"
#include "widgets/controls/DropIndicator.h"
#include "widgets/factories/ComponentFactories.h"

/** One palette drag over the canvas: the block it carries, whether the level takes it, and its indicator. */
class Rack::DropPreview
{
public:
    juce::String description;
    const library::LibFragment* fragment = nullptr;
    bool accepted = false;
    juce::Point<int> size;
    std::unique_ptr<DropIndicator> indicator;
};

bool Rack::isInterestedInDragSource(const SourceDetails& details)
{
    if (services.settings.getEditMode() == 0)
        return false;
    const auto description = details.description.toString();
    // JUCE repeats this question while a drag goes on, so the library lookup is done once per
    // description and its result reused, a refusal included.
    if (dropPreview != nullptr && dropPreview->description == description)
        return dropPreview->accepted;
    forgetDropPreview();
    dropPreview = std::make_shared<DropPreview>();
    dropPreview->description = description;
    if (services.library != nullptr)
        dropPreview->fragment = library::findFragment(*services.library, description);
    if (dropPreview->fragment != nullptr)
    {
        dropPreview->accepted = dropPreview->fragment->canCreateIn(level);
        const auto size = dropPreview->fragment->getGraphSize();
        dropPreview->size = {size.width, size.height};
    }
    return dropPreview->accepted;
}

void Rack::itemDragEnter(const SourceDetails& details)
{
    itemDragMove(details);
}

void Rack::itemDragMove(const SourceDetails& details)
{
    if (dropPreview == nullptr || !dropPreview->accepted)
        return;
    auto& preview = *dropPreview;
    if (preview.indicator == nullptr)
    {
        preview.indicator = component::makeDestinationComponent();
        addAndMakeVisible(*preview.indicator);
        // Kept behind the overlay so that it does not cover what is drawn there.
        preview.indicator->toBehind(overlay.get());
    }
    auto p = details.localPosition;
    if (services.settings.isSnapToGrid())
        p = {roundToMultiple(p.x, rack::gridSize), roundToMultiple(p.y, rack::gridSize)};
    const juce::Rectangle<int> area(p.x, p.y, preview.size.x, preview.size.y);
    if (area != preview.indicator->getBounds())
    {
        repaint(preview.indicator->getBounds().expanded(2));
        preview.indicator->setBounds(area);
    }
    if (auto* viewport = findViewport())
    {
        const auto inViewport = viewport->getLocalPoint(this, details.localPosition);
        // Within 20 pixels of the viewport's edge the view scrolls by up to 10 pixels a step. The
        // 30 ms repeat keeps drag events coming, so scrolling goes on while the mouse is held
        // still.
        if (viewport->autoScroll(inViewport.x, inViewport.y, 20, 10))
            beginDragAutoRepeat(30);
    }
}

void Rack::itemDragExit(const SourceDetails&)
{
    forgetDropPreview();
}

void Rack::itemDropped(const SourceDetails&)
{
    // An indicator exists only after a move with an accepted block, so this check also stops a
    // refused one. Its position is used rather than the mouse's, so that the block lands on the
    // snapped place the user saw.
    if (dropPreview != nullptr && dropPreview->fragment != nullptr && dropPreview->indicator != nullptr)
        addFromSearch(dropPreview->fragment, level, dropPreview->indicator->getPosition());
    grabKeyboardFocus();
    forgetDropPreview();
}

juce::Component* Rack::getDropIndicator() const noexcept
{
    return dropPreview != nullptr ? dropPreview->indicator.get() : nullptr;
}

void Rack::forgetDropPreview()
{
    if (dropPreview != nullptr && dropPreview->indicator != nullptr)
        repaint(dropPreview->indicator->getBounds().expanded(2));
    dropPreview.reset();
}
