/*
 * Builds the routing page: a toolbar strip on top and, beneath it, a palette with a splitter
 * beside a scrolling canvas. The frame owns the contents, which own both panes; the right pane
 * creates the canvas and publishes it in the context they share. Palette visibility lives in the
 * preferences object, and a change there or a drag of the splitter leads back to the contents'
 * layout. Key presses run through a fixed chain of shortcuts that ends with a plain letter or
 * digit opening the search dialog.
 */
#include "ui/pages/graph/RoutingFrame.h"

#include "foundation/notification/BroadcastFlag.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/Patch.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/library/BuildingBlocksPanelPrefs.h"
#include "ui/pages/graph/RackMenus.h"
#include "ui/pages/graph/RoutingToolbar.h"
#include "ui/pages/panel/CanvasViewKeys.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/lookandfeel/Theme.h"

#include <cctype>

namespace
{
constexpr int defaultPaletteWidth = 240;
} // namespace

//==============================================================================
RackViewport::RackViewport(Rack& canvas) : juce::Viewport(juce::String()), rack(canvas) {}

void RackViewport::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(1));
}

void RackViewport::resized()
{
    // The base class settles the new visible area first, so the canvas updates against the current
    // size.
    juce::Viewport::resized();
    rack.updateArea();
}

//==============================================================================
RightPane::RightPane(RackContext& context, RackInsertPoint& insertPoint, types::BroadcastFlag& flag)
    : transaction(flag)
{
    rack = std::make_unique<Rack>(context, insertPoint);
    // The context belongs to the frame, so whatever shares it can reach the canvas from here on.
    context.canvas = rack.get();
    container = std::make_unique<Rack::RackContainer>(*rack);
    viewport = std::make_unique<RackViewport>(*rack);
    viewport->setOpaque(true);
    viewport->getHorizontalScrollBar().setColour(juce::ScrollBar::backgroundColourId,
                                                 juce::Colour(0x00000000));
    viewport->getVerticalScrollBar().setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000));
    // The false keeps ownership here: the viewport shows the container but does not delete it.
    viewport->setViewedComponent(container.get(), false);
    viewport->setScrollBarsShown(true, true, false, false);
    viewport->setViewPosition(0, 0);
    addAndMakeVisible(*viewport);
    transaction.addListener(this);
}

RightPane::~RightPane()
{
    transaction.removeListener(this);
    // The shown level's scroll position is kept while the canvas still sits in the viewport; the container
    // lets go of the canvas before the canvas goes.
    rack->storeViewPosition();
    viewport->setViewedComponent(nullptr, false);
    container.reset();
    rack.reset();
    viewport.reset();
}

void RightPane::resized()
{
    viewport->setBounds(getLocalBounds());
    // The stored scroll position is applied once, at the first layout with a real size. Until then
    // the 0, 0 from the constructor stands, and later resizes do not restore it again.
    if (firstLayoutPending && !getLocalBounds().isEmpty())
    {
        firstLayoutPending = false;
        viewport->setViewPosition(rack->getServices().patch.getViewPosition(rack->getLevel()));
    }
}

// Drawn over the children because the opaque viewport fills the whole pane and would cover a
// border drawn in paint.
void RightPane::paintOverChildren(juce::Graphics& g)
{
    if (!transaction.get())
        return;
    g.setColour(juce::Colour(transactionColour));
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

void RightPane::broadcasterChanged(Broadcaster& source)
{
    // The flag's value is read while painting, so a change needs no more than a repaint.
    if (&source == &transaction)
        repaint();
}

//==============================================================================
LeftPane::LeftPane(Dictionary& palette, library::Library& library, library::BuildingBlocksPanelPrefs& prefs,
                   Rack& canvas)
    : rack(canvas), panel(library::BuildingBlocksPanel::create(palette, library, prefs, nullptr))
{
    panel->addListener(this);
    addAndMakeVisible(*panel);
}

LeftPane::~LeftPane()
{
    panel->removeListener(this);
}

void LeftPane::resized()
{
    panel->setBounds(getLocalBounds());
}

// Takes the same route as a choice in the search dialog, with the level and insert point read at
// the moment of activation.
void LeftPane::fragmentActivated(library::BuildingBlocksPanel&, const library::LibFragment* fragment)
{
    rack.addFromSearch(fragment, rack.getLevel(), rack.getInsertPoint().position);
}

//==============================================================================
RoutingFrame::Contents::Contents(Dictionary& paletteGroup, library::BuildingBlocksPanelPrefs& preferences,
                                 RackContext& context, RackInsertPoint& insertPoint,
                                 types::BroadcastFlag& transaction, library::Library& library)
    : palette(paletteGroup), prefs(preferences),
      layout(1, 1, paletteGroup.getInt("width", defaultPaletteWidth), 0, minimumPaletteWidth)
{
    // The right pane comes first because the left pane takes a reference to the canvas it creates.
    rightPane = std::make_unique<RightPane>(context, insertPoint, transaction);
    leftPane = std::make_unique<LeftPane>(palette, library, prefs, rightPane->getRack());
    splitter = std::make_unique<SplitterBar>(layout);
    paletteShown = prefs.isVisible();
    addAndMakeVisible(*rightPane);
    prefs.addListener(this);
    splitter->addListener(this);
    // The width is still zero here, so this pass lays out the canvas alone; the palette joins once
    // the component has been given enough width.
    resized();
}

RoutingFrame::Contents::~Contents()
{
    splitter->removeListener(this);
    prefs.removeListener(this);
    // The width is saved while the layout still holds it, for the next construction to read back.
    // The panes then go in reverse order, as the left one refers to the right one's canvas.
    palette.setInt("width", layout.getPosition());
    splitter.reset();
    leftPane.reset();
    rightPane.reset();
}

void RoutingFrame::Contents::resized()
{
    // The palette needs both the preference and room: at exactly minimumPaletteWidth or less it is
    // left out, though the preference stays on.
    if (prefs.isVisible() && getWidth() > minimumPaletteWidth)
    {
        addAndMakeVisible(*leftPane);
        addAndMakeVisible(*splitter);
    }
    else
    {
        // Removing only detaches: both objects stay alive in their owners and come back when the
        // palette returns.
        removeChildComponent(leftPane.get());
        removeChildComponent(splitter.get());
    }
    // Records the preference, not whether the palette fitted, because broadcasterChanged compares
    // it with the preference.
    paletteShown = prefs.isVisible();

    if (leftPane->getParentComponent() == this)
    {
        layout.setBounds(getLocalBounds());
        layout.layOut(leftPane.get(), splitter.get(), rightPane.get());
    }
    else
        rightPane->setBounds(getLocalBounds());
}

void RoutingFrame::Contents::broadcasterChanged(Broadcaster& source)
{
    // Other preference changes arrive here too; only a switch of visibility since the last layout
    // calls for a new one.
    if (&source == &prefs && prefs.isVisible() != paletteShown)
        resized();
}

void RoutingFrame::Contents::splitterDragged(SplitterBar*, int requestedPosition)
{
    // Dragging to a position under hidePaletteBelow hides the palette, while exactly that position
    // keeps it. The explicit layout afterwards covers drags that leave the visibility as it was
    // and so cause no layout through broadcasterChanged.
    prefs.setVisible(requestedPosition >= hidePaletteBelow);
    resized();
}

//==============================================================================
RoutingFrame::RoutingFrame(const RackContext& rackServices, Dictionary& graph,
                           PropertiesDisplayController& displayController, PropertiesSource* propertiesSource)
    : services(rackServices), graphGroup(graph), paletteGroup(graph.getGroup("palette")),
      display(displayController), source(propertiesSource),
      prefs(std::make_unique<library::BuildingBlocksPanelPrefs>(graph))
{
    // These services are a precondition: the flag and the library are dereferenced just below, and
    // the shortcuts on each key press, with no further test.
    jassert(services.transactionFlag != nullptr && services.debugger != nullptr &&
            services.shortcuts != nullptr && services.library != nullptr && services.editor != nullptr);
    // The frame works on its own copy of the context, so setting the page here and the canvas in
    // the right pane leaves the caller's context alone.
    services.page = this;
    toolbar = std::make_unique<Toolbar>(*this, *prefs);
    contents = std::make_unique<Contents>(paletteGroup, *prefs, services, insertPoint,
                                          *services.transactionFlag, *services.library);
    addAndMakeVisible(*toolbar);
    addAndMakeVisible(*contents);
    // With true, presses on nested children are reported as well, so a click deep in the canvas or
    // palette also activates the page.
    addMouseListener(this, true);
    if (services.offerLocator)
        services.offerLocator(*this, true);
}

RoutingFrame::~RoutingFrame()
{
    if (services.offerLocator)
        services.offerLocator(*this, false);
    removeMouseListener(this);
    // The contents and the toolbar go before the preferences both refer to; the contents'
    // destructor still has to remove its listener from them.
    contents.reset();
    toolbar.reset();
    prefs.reset();
}

Rack& RoutingFrame::getRack() noexcept
{
    return contents->getRightPane().getRack();
}

RightPane& RoutingFrame::getRightPane() noexcept
{
    return contents->getRightPane();
}

LeftPane& RoutingFrame::getLeftPane() noexcept
{
    return contents->getLeftPane();
}

void RoutingFrame::activate()
{
    display.setSource(source);
}

void RoutingFrame::mouseDown(const juce::MouseEvent&)
{
    activate();
}

void RoutingFrame::showModule(int operatorId)
{
    getRack().showModule(operatorId);
}

std::set<int> RoutingFrame::getSelectionInLevel() const
{
    const auto ids = contents->getRightPane().getRack().getSelectionInLevel();
    // The set leaves the ids sorted and without duplicates, whatever order the canvas returns.
    return {ids.begin(), ids.end()};
}

void RoutingFrame::resized()
{
    const auto area = getLocalBounds();
    // In a frame shorter than toolbarHeight the toolbar takes all the height and the contents get
    // zero, never a negative height.
    toolbar->setBounds(area.withHeight(std::min(area.getHeight(), toolbarHeight)));
    contents->setBounds(
        area.withTrimmedTop(toolbarHeight).withHeight(std::max(area.getHeight() - toolbarHeight, 0)));
}

void RoutingFrame::restack(bool toFront)
{
    rack::menus::restack(getRack(), getSelectionInLevel(), toFront);
}

// False means that no fragment is bound to the key or that inserting it failed; keyPressed then
// goes on to try the key as a search character.
bool RoutingFrame::addBoundBlock(const juce::KeyPress& key)
{
    auto* fragment = library::findFragmentForKey(*services.shortcuts, key, *services.library);
    auto& rack = getRack();
    return fragment != nullptr && rack.addFromSearch(fragment, rack.getLevel(), insertPoint.position);
}

// True consumes the key; false lets JUCE offer it to the parent component. In edit mode 0 the
// chain stops after the cable and node mode keys, so transactions, import, bound blocks and the
// search are reached only in other modes.
bool RoutingFrame::keyPressed(const juce::KeyPress& key)
{
    auto& keys = *services.shortcuts;
    auto& settings = services.settings;
    auto& transaction = *services.transactionFlag;

    // Locking or unlocking from the keys completes an open transaction first.
    if (keys.matches("view--toggle-lock", key))
        transaction.set(false);
    // The lock key arrives here as well, since completing the transaction above does not end the
    // handling.
    if (applyCanvasViewKey(keys, key, settings))
        return true;
    if (keys.matches("graph--toggle-object-palette", key))
        prefs->setVisible(!prefs->isVisible());
    else if (keys.matches("modules--send-to-back", key))
        restack(false);
    else if (keys.matches("modules--bring-to-front", key))
        restack(true);
    else if (keys.matches("file--export", key))
    {
        // With nothing selected no export starts, yet the key still counts as handled.
        const auto ids = getSelectionInLevel();
        if (!ids.empty() && services.exportSelection)
            services.exportSelection({ids.begin(), ids.end()});
    }
    else if (keys.matches("graph--cable-edit-mode", key))
        services.setCableEditMode(0);
    else if (keys.matches("graph--node-edit-mode", key))
        services.setCableEditMode(1);
    else if (settings.getEditMode() == 0)
        return false;
    else if (keys.matches("graph--start-or-complete-transaction", key))
        transaction.set(!transaction.get());
    else if (keys.matches("file--import", key))
        services.importFragmentFile(insertPoint.position);
    else if (addBoundBlock(key))
        return true;
    else
    {
        // Only a plain character: with Ctrl, Alt or Command held the key belongs to the window's commands.
        const auto character = key.getTextCharacter();
        // Shift is allowed, so both a and A open the search. The limit of 128 keeps isalnum to
        // ASCII: a is 97 and passes, while é is 233 and is refused.
        const auto mods = key.getModifiers();
        if (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown() ||
            !(character < 128 && std::isalnum((int)character)))
            return false;
        // The typed character becomes the dialog's first text, so the key that opens the search
        // also starts the query.
        getRack().showQuickDialog(juce::String::charToString(character));
    }
    return true;
}
