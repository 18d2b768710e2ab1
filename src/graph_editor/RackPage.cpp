/*
 * Puts the canvas into a viewport, restores its scroll position and turns stray letters into a
 * search.
 */
#include "graph_editor/RackPage.h"

#include "patch/Patch.h"
#include "patch/settings/RackSettings.h"

RackPage::RackPage(const RackContext& contextToUse) : context(contextToUse)
{
    rack = std::make_unique<Rack>(context, insertPoint);
    // The context is this page's own copy, so the caller's canvas pointer stays untouched.
    context.canvas = rack.get();
    container = std::make_unique<Rack::RackContainer>(*rack);
    viewport.setViewedComponent(container.get(), false);
    addAndMakeVisible(viewport);
}

RackPage::~RackPage()
{
    // The shown level's scroll position is kept while the canvas still sits in the viewport.
    rack->storeViewPosition();
    // The viewport lets go of the container first, and the container goes before the rack it was
    // built on.
    viewport.setViewedComponent(nullptr, false);
    container.reset();
    rack.reset();
}

void RackPage::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff8a8a8a));
}

void RackPage::resized()
{
    viewport.setBounds(getLocalBounds());
    rack->updateArea();
    // Restored once, at the first size with an area, so later resizes keep the user's scrolling.
    if (!scrolled && !getLocalBounds().isEmpty())
    {
        scrolled = true;
        viewport.setViewPosition(rack->getServices().patch.getViewPosition(rack->getLevel()));
    }
}

std::unique_ptr<RackPage> makeRackPage(const RackContext& context)
{
    return std::make_unique<RackPage>(context);
}

bool RackPage::keyPressed(const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();
    // Command and Alt combinations pass on unused, as does everything while the edit mode is 0.
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown() ||
        !juce::CharacterFunctions::isLetter(character) || rack->getServices().settings.getEditMode() == 0)
        return false;
    rack->showQuickDialog(juce::String::charToString(character));
    return true;
}
