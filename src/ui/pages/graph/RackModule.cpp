/*
 * Draws one operator of the patch as a box on the canvas and keeps it in step with that operator.
 * The constructor copies the pins into records, embeds a control if the operator has its own,
 * builds the actions and the argument panel, and registers with everything the box must follow.
 * Changes then arrive through broadcasterChanged() and attributeChanged(), while refresh()
 * compares the display text and error state with kept copies. Painting works from those copies and
 * from a cached title. The box keeps a reference to its operator, which must outlive it, as the
 * destructor still unregisters from the operator's pins and attributes.
 */
#include "ui/pages/graph/RackModule.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/text/NumericHelpers.h"
#include "operators/MacroOperator.h"
#include "operators/panel/UiValueOperator.h"
#include "patch/generic/NullaryOp.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "patch/settings/RackSettings.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/graph/ArgPanel.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/EditDataButton.h"
#include "ui/pages/graph/ModuleActions.h"
#include "ui/pages/graph/ModuleGeometry.h"
#include "ui/pages/graph/ModuleIcons.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackOrder.h"
#include "ui/pages/graph/RackOverlay.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/ColourProperty.h"
#include "widgets/gfx/TextBadges.h"

namespace
{

// Replaces the records with a fresh copy of the pins in their order, so the position of a record
// is also the pin's place on the box. Missing pins give an empty list. The flags field is 1 for a
// trigger pin and 0 otherwise.
void readPins(const Pins* pins, int operatorId, std::vector<RackModule::PinRecord>& records)
{
    records.clear();
    if (pins == nullptr)
        return;
    for (int i = 0; i < pins->size(); ++i)
        records.push_back(
            {pins->getType(i), operatorId, pins->getKey(i), pins->isTrigger(i) ? 1 : 0, pins->getName(i)});
}

// Gives -1 for a key that no pin has. The anchor getters pass that on as the index.
int indexOfKey(const std::vector<RackModule::PinRecord>& records, int key)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].key == key)
            return (int)i;
    return -1;
}

} // namespace

RackModule::RackModule(Operator& op, Rack& rack)
    : op(op), operatorId(op.getId()), rack(rack), error(op.hasError()),
      regular(FontHolder::getInstance()->getRegularFont().withHeight(fontSizeForStep(0))),
      bold(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(0)))
{
    // Boxes are not declared opaque although most of them are: the canvas would then clip every
    // opaque box out of the area of every sibling painted before it, which costs far more over a
    // thousand boxes than painting the grid under them. Nor are they clipped to their bounds, which
    // they never paint outside: under the zoom's scale every clip is an edge table, and making one per
    // box (after a walk over all the later siblings) was most of a full repaint.
    setOpaque(false);
    setPaintingIsUnclipped(true);

    // Only operators drawn in a layer of their own (texts, rectangles, templates) embed their control in
    // the box; the others' controls belong on the panel.
    auto* factory = rack.getServices().controls;
    if (factory != nullptr && (op.kindFlags() & Operator::freeHeight) != 0)
    {
        // A control that gets embedded takes over the box's face: paint() draws nothing while a
        // controller exists, and only paintOverChildren() adds to it.
        controller = op.createController(*factory);
        if (controller != nullptr && controller->getComponent() != nullptr)
            addAndMakeVisible(controller->getComponent());
    }

    rack.getServices().settings.addListener(this);
    // Listening reports only later changes, so the current edit mode is applied by hand once.
    applyMouseRule();
    readPins(op.getInlets(), operatorId, inlets);
    readPins(op.getOutlets(), operatorId, outlets);
    if (auto* pins = op.getInlets())
        pins->addListener(this);
    if (auto* pins = op.getOutlets())
        pins->addListener(this);
    if (op.hasRuntimeFlag(Operator::showsDisplayText))
        displayText = op.getDisplayText();
    updateOrderNumber();
    rack.getOrder().addListener(this);

    makeActions();

    auto& services = rack.getServices();
    // The operator's own arguments come first; a macro's are used only when it has none of its
    // own. An operator with neither gets no panel, and the panel code elsewhere checks for null.
    std::unique_ptr<ArgPanel::ArgsAdaptor> adaptor;
    if (op.getArguments().getNumArguments() > 0)
        adaptor = makeDirectArgsAdaptor(operatorId, op.getArguments(), services.patch, services.actions);
    else if (auto* macro = dynamic_cast<MacroOperator*>(&op))
        adaptor = makeMacroArgsAdaptor(*macro, services.patch, services.actions);
    if (adaptor != nullptr)
        argPanel = std::make_unique<ArgPanel>(std::move(adaptor), *this, rack.getHoveredItem());

    // Attributes added to the relay here must be removed from it in the destructor, under the same
    // conditions.
    if (auto* name = op.getNameAttribute())
        relay.add(*name);
    if (auto* area = op.getGraphBounds())
        relay.add(*area);
    if (auto* sequencer = dynamic_cast<StepSequencerOperator*>(&op))
    {
        // Stays null for other operators. paint() draws the coloured pill behind the name only
        // when it is set.
        colour = &sequencer->colour();
        relay.add(*colour);
    }

    // Only boxes with extras follow the hover and the selection: on a large patch every pointer move and
    // selection change would otherwise reach every box.
    if (!extras.empty())
    {
        // The box may be built for an operator that is already selected, so the state is read now
        // and the extras shown or hidden to match.
        selected = services.selection.contains(operatorId);
        services.selection.addListener(this);
        rack.getHoveredItem().addListener(this);
        applyExtrasRule();
    }
}

// Turns the plan for the operator's type into action objects. The plan refers to its actions by
// index, so they must be appended in exactly the plan's order, one for each entry.
void RackModule::makeActions()
{
    using rack::actions::Kind;
    auto& services = rack.getServices();
    const auto plan = rack::actions::planFor(op.getType(), dynamic_cast<module::NullaryOp*>(&op) != nullptr);
    for (const auto kind : plan.actions)
        switch (kind)
        {
        case Kind::viewObject:
            actions.push_back(std::make_unique<ViewObjectAction>(services.uiState));
            break;
        case Kind::open:
            actions.push_back(std::make_unique<OpenMacroAction>(rack, operatorId));
            break;
        case Kind::editScript:
            actions.push_back(
                std::make_unique<OpenLuaScriptAction>(services.editor, services.patch, operatorId));
            break;
        case Kind::edit:
            actions.push_back(std::make_unique<EditAction>(*this));
            break;
        case Kind::sendConstant:
            // When the cast fails nothing is appended, and the size check below then discards the
            // whole set.
            if (auto* value = dynamic_cast<UiValueOperator*>(&op))
                actions.push_back(std::make_unique<SendConstantAction>(*value));
            break;
        case Kind::sendNullary:
            // Relies on the plan holding this kind only for operators that passed the cast to
            // NullaryOp above.
            actions.push_back(std::make_unique<SendNullaryAction>(static_cast<module::NullaryOp&>(op)));
            break;
        }
    // A plan whose operator is not of the class its type promises makes no actions rather than wrong ones.
    if (actions.size() != plan.actions.size())
    {
        // With one action missing the plan's indices would point at the wrong actions. Returning
        // here also leaves out the activate actions and the edit button.
        actions.clear();
        return;
    }
    // A negative index means the plan names no such action. The pointers refer to objects owned by
    // the actions list, so that list must not be rebuilt without resetting them.
    if (plan.activate >= 0)
        activateAction = actions[(size_t)plan.activate].get();
    if (plan.altActivate >= 0)
        altActivateAction = actions[(size_t)plan.altActivate].get();
    if (plan.editButton)
        extras.push_back(std::make_unique<EditDataButton>(*this, rack.getOverlay()));
}

bool RackModule::extrasContain(juce::Point<int> canvasPoint) const
{
    for (const auto& extra : extras)
        if (extra->contains(canvasPoint))
            return true;
    return false;
}

// Extras show while the box is hovered or selected, so losing one of the two states does not hide
// them while the other lasts.
void RackModule::applyExtrasRule()
{
    for (const auto& extra : extras)
        if (hovered || selected)
            extra->show();
        else
            extra->hide();
}

// Edit mode 0 is the locked state, in which boxes and their controls take the mouse themselves.
bool RackModule::isLocked() const
{
    return rack.getServices().settings.getEditMode() == 0;
}

void RackModule::mouseDown(const juce::MouseEvent&)
{
    if (!isLocked())
        return;
    auto& selection = rack.getServices().selection;
    selection.clear();
    selection.addToSelection(operatorId);
}

// While locked, a double click performs the first action of the plan, whichever one is set as the
// activate action.
void RackModule::mouseDoubleClick(const juce::MouseEvent&)
{
    if (isLocked() && !actions.empty())
        actions.front()->perform();
}

void RackModule::focusOfChildComponentChanged(FocusChangeType)
{
    // The callback comes when focus leaves as well as when it arrives, so the box checks that it
    // or a child holds the focus now. Working in an embedded control thus selects its box.
    if (!isLocked() || !hasKeyboardFocus(true))
        return;
    auto& selection = rack.getServices().selection;
    selection.clear();
    selection.addToSelection(operatorId);
}

RackModule::~RackModule()
{
    // Boxes without extras never registered with the hover and the selection. The test must come
    // before the extras are cleared, as their presence is what tells the two cases apart.
    if (!extras.empty())
    {
        rack.getHoveredItem().removeListener(this);
        rack.getServices().selection.removeListener(this);
    }
    extras.clear();
    if (auto* name = op.getNameAttribute())
        relay.remove(*name);
    if (auto* area = op.getGraphBounds())
        relay.remove(*area);
    if (colour != nullptr)
        relay.remove(*colour);
    rack.getOrder().removeListener(this);
    if (auto* pins = op.getInlets())
        pins->removeListener(this);
    if (auto* pins = op.getOutlets())
        pins->removeListener(this);
    rack.getServices().settings.removeListener(this);
    // The panel and the control were built on this box and its operator, so they go while both
    // still exist.
    argPanel.reset();
    controller.reset();
}

bool RackModule::isArgPanelShown() const noexcept
{
    return argPanel != nullptr && argPanel->getParentComponent() != nullptr && argPanel->isVisible();
}

// The panel is a child of the overlay, not of the box, so it does not move along by itself: each
// change of bounds or of the inlet count has to call this. When the geometry gives no area the
// panel is taken off the overlay but kept for later.
void RackModule::placeArgPanel()
{
    if (argPanel == nullptr)
        return;
    auto& overlay = rack.getOverlay();
    const auto area = rack::module::argPanelBounds(getBounds(), (int)inlets.size());
    if (!area.has_value())
    {
        overlay.removeChildComponent(argPanel.get());
        return;
    }
    if (argPanel->getParentComponent() != &overlay)
        overlay.addAndMakeVisible(*argPanel);
    argPanel->setBounds(*area);
}

// Works from the box's bounds in its parent, so the result is a canvas point, not one local to the
// box.
juce::Point<int> RackModule::getInletAnchor(int key) const
{
    return rack::module::inletCentre(getBounds(), indexOfKey(inlets, key), (int)inlets.size());
}

juce::Point<int> RackModule::getOutletAnchor(int key) const
{
    return rack::module::outletCentre(getBounds(), indexOfKey(outlets, key), (int)outlets.size());
}

void RackModule::updateInlets()
{
    // The records come first: cable anchors and the panel's area are both worked out from the
    // current inlets.
    readPins(op.getInlets(), operatorId, inlets);
    rack.getCableNest().updateRoutesOf({operatorId});
    placeArgPanel();
    if (argPanel != nullptr)
        argPanel->layoutCells();
    repaint();
}

void RackModule::updateOutlets()
{
    // Outlets do not affect the argument panel, so only the cables and the box itself are brought
    // up to date.
    readPins(op.getOutlets(), operatorId, outlets);
    rack.getCableNest().updateRoutesOf({operatorId});
    repaint();
}

void RackModule::followGraphBounds()
{
    auto* area = op.getGraphBounds();
    if (area == nullptr)
        return;
    // The stored rectangle is limited before use, so the box can differ from what the attribute
    // holds.
    const auto bounds = rack::boxBoundsFor(area->getBounds());
    if (bounds != getBounds())
    {
        // Outlines and handles reach beyond the box, so both the old and the new surroundings are
        // repainted. With a margin of 6, a box at (100, 100) of 120 by 40 repaints 132 by 52 from
        // (94, 94). Setting the bounds also moves the panel and the extras, through moved() and
        // resized().
        rack.repaint(rack::repaintAreaAround(getBounds()));
        setBounds(bounds);
        rack.repaint(rack::repaintAreaAround(bounds));
    }
    rack.triggerLayoutUpdate();
}

void RackModule::refresh()
{
    // Boxes with a control draw no title, so their display text is not fetched. Otherwise only a
    // changed text repaints, and only the title strip.
    if (controller == nullptr && op.hasRuntimeFlag(Operator::showsDisplayText))
    {
        auto text = op.getDisplayText();
        if (text != displayText)
        {
            displayText = std::move(text);
            repaint(rack::module::titleRepaintArea(getWidth(), getHeight()));
        }
    }
    if (op.hasError() != error)
    {
        error = !error;
        repaint();
    }
}

void RackModule::paint(juce::Graphics& g)
{
    if (controller != nullptr)
        return;

    const int style = op.getModuleStyle();
    if (op.hasGraphFlag(Operator::drawsHeaderBand))
    {
        g.setColour(rack::module::bodyColour(style));
        g.fillRect(rack::module::body(getWidth(), getHeight()).toFloat());
    }

    // Title start and room for it, in box units. Without an icon a box 120 wide has 112 units from
    // x = 6, ending at 118; with one it has 92 from x = 25, ending at 117.
    float titleX = 6.0f, available = (float)getWidth() - 8.0f;
    if (const int kind = op.getIconNumber(); kind != 0)
    {
        rack.drawModuleIcon(g, kind);
        titleX = 25.0f;
        available = (float)getWidth() - 28.0f;
    }

    const auto name = op.getName();
    std::optional<juce::Colour> pill;
    if (colour != nullptr)
    {
        pill = colour->getColour();
        g.setColour(*pill);
        // The pill is sized for the name alone, with 4 units on either side, so any display text
        // follows outside it. The title colour below is chosen to suit the pill.
        g.fillRoundedRectangle({titleX, 7.0f, bold.getStringWidthFloat(name) + 8.0f, 16.0f}, 4.0f);
        titleX += 4.0f;
    }

    // Laying the title out is most of a box's paint: the layout is kept until the text changes.
    const auto textColour = rack::module::titleColour(style, pill);
    // Name, display text and colour together decide whether the kept layout still holds; the flag
    // forces the first one. A new layout also drops the image drawn from the old one.
    if (name != titleName || displayText != titleDisplayText || textColour != titleColour || !titleLaidOut)
    {
        titleName = name;
        titleDisplayText = displayText;
        titleColour = textColour;
        titleLaidOut = true;
        juce::AttributedString title;
        title.setJustification(juce::Justification::centredLeft);
        title.setWordWrap(juce::AttributedString::none);
        title.append(name, bold, textColour);
        if (displayText.isNotEmpty())
            title.append(" | " + displayText, regular, textColour);
        // The very large width keeps the text on one line, and the layout then reports the width
        // the text really takes, which the fit tests below need.
        titleLayout.createLayout(title, 10000.0f, 16.0f);
        titleImage = {};
    }

    // Zoomed out, where a screen holds many boxes, the title is drawn once into an image at the
    // screen's resolution and then copied, which costs a fraction of drawing its glyphs under the
    // zoom's scale. Zoomed in, few boxes show and the image would grow: the glyphs are drawn.
    const int left = (int)std::floor(titleX);
    // Widened to whole units so that no glyph edge is cut. A title 40.5 wide at x = 25 with 92
    // units of room runs from 25 to ceil(65.5) = 66, so the width is 41.
    const int width =
        juce::jmax(0, (int)std::ceil(titleX + juce::jmin(available, titleLayout.getWidth())) - left);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale <= 1.0f && width > 0)
    {
        // An image made for another scale or start position would look blurred or shifted, so it
        // is drawn again. At scale 0.5 a width of 41 gives an image of 21 by 8 pixels.
        if (!titleImage.isValid() || titleImageScale != scale || titleImageLeft != titleX)
        {
            titleImage = juce::Image(juce::Image::ARGB, juce::jmax(1, (int)std::ceil((float)width * scale)),
                                     juce::jmax(1, (int)std::ceil(16.0f * scale)), true);
            juce::Graphics ig(titleImage);
            ig.addTransform(juce::AffineTransform::scale(scale));
            // The image starts at the floored position, so the fraction cut off there is added
            // back inside it.
            titleLayout.draw(ig, {titleX - (float)left, 0.0f, 10000.0f, 16.0f});
            titleImageScale = scale;
            titleImageLeft = titleX;
        }
        juce::Graphics::ScopedSaveState state(g);
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        // Undoes the scale the image was drawn at, so its pixels land one to one on the screen
        // once the canvas zoom is applied.
        g.drawImageTransformed(titleImage,
                               juce::AffineTransform::scale(1.0f / scale).translated((float)left, 7.0f));
        return;
    }
    if (titleLayout.getWidth() <= available)
    {
        titleLayout.draw(g, {titleX, 7.0f, 10000.0f, 16.0f});
        return;
    }
    juce::Graphics::ScopedSaveState state(g);
    // The box paints unclipped, so a title that is too long would run over its neighbours without
    // this. A clip costs time, so it is set only when the title does not fit.
    g.reduceClipRegion(left, 7, (int)std::ceil(titleX + available) - left, 16);
    titleLayout.draw(g, {titleX, 7.0f, 10000.0f, 16.0f});
}

// Runs after the children, so rails, pins, the error icon and the outline stay visible over an
// embedded control too.
void RackModule::paintOverChildren(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (op.hasGraphFlag(Operator::drawsHeaderBand))
    {
        g.setColour(rack::module::railColour(op.getModuleStyle()));
        g.fillRect(rack::module::topRail(w, h));
        g.fillRect(rack::module::bottomRail(w, h));
    }
    for (size_t i = 0; i < inlets.size(); ++i)
    {
        // Set for trigger pins by readPins().
        const bool active = inlets[i].flags != 0;
        g.setColour(rack::module::inletColour(inlets[i].type, active));
        g.fillRect(rack::module::pinLeft((int)i, (int)inlets.size(), w), 0, rack::module::pinWidth,
                   rack::module::pinHeight);
    }
    for (size_t i = 0; i < outlets.size(); ++i)
    {
        g.setColour(rack::module::outletColour(outlets[i].type));
        g.fillRect(rack::module::pinLeft((int)i, (int)outlets.size(), w), h - rack::module::pinHeight,
                   rack::module::pinWidth, rack::module::pinHeight);
    }
    if (error)
        if (auto* icon = rack::errorIcon())
            icon->drawWithin(g, {(float)(w - 20), 7.0f, 16.0f, 16.0f}, juce::RectanglePlacement::stretchToFit,
                             1.0f);
    if (op.hasGraphFlag(Operator::drawsOutline))
    {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
    }
    // A position of -1 means the operator has no place in the order, and no badge is drawn.
    if (orderNumber != -1)
    {
        PillLabel badge;
        badge.setText(juce::String(orderNumber));
        badge.setTextColour(rack::module::badgeText);
        badge.setBackgroundColour(rack::module::badgeBackground);
        const auto at = rack::module::badgePosition(w, h, badge.getWidth(), badge.getHeight());
        badge.draw(g, at.x, (float)at.y);
    }
}

void RackModule::resized()
{
    if (controller != nullptr && controller->getComponent() != nullptr)
        controller->getComponent()->setBounds(rack::module::embeddedControlBounds(
            getWidth(), getHeight(), op.hasGraphFlag(Operator::drawsHeaderBand)));
    for (const auto& extra : extras)
        extra->updatePosition();
    placeArgPanel();
}

void RackModule::moved()
{
    // The extras and the panel do not move with the box by themselves, so they are placed again
    // even when only the position changed.
    for (const auto& extra : extras)
        extra->updatePosition();
    placeArgPanel();
}

// One callback serves all the sources registered in the constructor, told apart by address. A
// source added there needs a branch here, or its changes are ignored.
void RackModule::broadcasterChanged(Broadcaster& source)
{
    auto& services = rack.getServices();
    if (&source == &rack.getHoveredItem())
    {
        const bool now = rack.getHoveredItem().getModule() == this;
        // Each hover change reaches every box with extras, so only the box gaining the hover and
        // the one losing it do any work.
        if (now != hovered)
        {
            hovered = now;
            applyExtrasRule();
        }
    }
    else if (&source == &services.selection)
    {
        selected = services.selection.contains(operatorId);
        applyExtrasRule();
    }
    else if (&source == op.getInlets())
        updateInlets();
    else if (&source == op.getOutlets())
        updateOutlets();
    else if (&source == &rack.getServices().settings)
        applyMouseRule();
    else if (&source == &rack.getOrder())
        updateOrderNumber();
}

void RackModule::attributeChanged(PersistableAttribute& changed)
{
    // New bounds move the box. Other changes come from the name or the colour, which touch only
    // the title strip unless a control fills the box.
    if (&changed == op.getGraphBounds())
        followGraphBounds();
    else if (controller != nullptr)
        repaint();
    else
        repaint(rack::module::titleRepaintArea(getWidth(), getHeight()));
}

void RackModule::updateOrderNumber()
{
    const int number = rack.getOrder().getPosition(operatorId);
    if (number != orderNumber)
    {
        orderNumber = number;
        repaint();
    }
}

void RackModule::applyMouseRule()
{
    const bool locked = rack.getServices().settings.getEditMode() == 0;
    // While unlocked neither the box nor its control takes the mouse, so presses fall through to
    // what lies beneath; mouseDown() and mouseDoubleClick() act only while locked.
    setInterceptsMouseClicks(locked, locked);
}
