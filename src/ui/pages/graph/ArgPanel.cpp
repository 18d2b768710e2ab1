/*
 * Lays out, draws and hit-tests the argument texts above a box's inlets, and turns an edited text
 * into an undoable action. The panel asks an adaptor which inlets are free and what they show: one
 * adaptor reads an operator's own arguments, the other reads the inlet modules inside a macro.
 * Both keep a list of arriving cables up to date from patch callbacks and broadcast on a change,
 * upon which the panel rebuilds its cells. Edits travel the other way, through the adaptor to the
 * action handler, and come back as an argument text callback.
 */
#include "ui/pages/graph/ArgPanel.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "operators/MacroOperator.h"
#include "patch/Patch.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "ui/pages/graph/RackModule.h"
#include "values/actions/SetStringAttributeAction.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <algorithm>

namespace
{

// Reads the present text when the action is made, so it must be called right before the action is
// performed; otherwise the old value held for undo could be outdated.
std::shared_ptr<attribute::SetValueAction<AttrString>>
makeSetText(Patch& patch, int operatorId, const juce::String& name, const juce::String& text)
{
    std::shared_ptr<const Accessor<AttrString>> accessor =
        OperatorAttributeAccessorFactory(patch, operatorId).create<AttrString>(name);
    const auto old = accessor->get()->getValue();
    return std::make_shared<attribute::SetValueAction<AttrString>>(old, text, accessor);
}

/** Removes one entry equal to the value, for the one cable that left; whether there was one. Removing them
    all would show an argument again while another cable still arrives at its inlet. */
bool eraseOne(std::vector<int>& entries, int value)
{
    auto it = std::find(entries.begin(), entries.end(), value);
    if (it == entries.end())
        return false;
    entries.erase(it);
    return true;
}

bool contains(const std::vector<int>& entries, int value)
{
    return std::find(entries.begin(), entries.end(), value) != entries.end();
}

//==============================================================================
class DirectArgs : public ArgPanel::ArgsAdaptor,
                   public dataflow::Arguments::Listener,
                   public Patch::OpCollectionListener
{
public:
    // Cables that already exist send no cableAdded to a new listener, so the constructor scans the
    // patch once and the callbacks keep the list current from there.
    DirectArgs(int operatorId, dataflow::Arguments& arguments, Patch& patch, ActionHandler& actions)
        : operatorId(operatorId), arguments(arguments), patch(patch), actions(actions)
    {
        arguments.addListener(this);
        patch.addOpCollectionListener(this);
        for (const auto& cable : patch.getCables())
            if (cable.getDestinationId() == operatorId)
                connectedInlets.push_back(cable.getInlet());
    }

    ~DirectArgs() override
    {
        patch.removeOpCollectionListener(this);
        arguments.removeListener(this);
    }

    // The key serves both as the inlet number compared with the cables and as the argument's
    // index.
    bool isInletFree(int key) override { return !contains(connectedInlets, key); }
    bool hasArgument(int key) override { return arguments.hasArgument(key); }
    juce::String getArgumentText(int key) override { return arguments.getArgumentText(key); }

    void setArgumentText(int key, const juce::String& text) override
    {
        if (!arguments.hasArgument(key))
            return;
        actions.performAction(makeSetText(patch, operatorId, arguments.getArgumentName(key), text), true);
    }

    // Which argument changed is ignored, since the panel rebuilds all its cells on any broadcast.
    void argumentTextChanged(dataflow::Arguments*, int, const juce::String&) override { broadcast(); }

    void cableAdded(const patch::CableId& cable) override
    {
        if (cable.getDestinationId() != operatorId)
            return;
        connectedInlets.push_back(cable.getInlet());
        broadcast();
    }

    // Broadcasts only if an entry was really erased. With two cables at inlet 1 the list holds 1
    // twice; removing one cable leaves the other entry, so the inlet still counts as connected.
    void cableRemoved(const patch::CableId& cable) override
    {
        if (cable.getDestinationId() == operatorId && eraseOne(connectedInlets, cable.getInlet()))
            broadcast();
    }

private:
    const int operatorId;
    dataflow::Arguments& arguments;
    Patch& patch;
    ActionHandler& actions;
    // One entry per arriving cable: an inlet with two cables is listed twice.
    std::vector<int> connectedInlets;
};

//==============================================================================
class MacroArgs : public ArgPanel::ArgsAdaptor,
                  public dataflow::Arguments::Listener,
                  public Patch::OpCollectionListener,
                  public Broadcaster::Listener
{
public:
    // The macro must have its inlets, as the pointer is dereferenced here. The inner inlets are
    // collected before the cables are scanned, because the scan recognises the macro's cables by
    // looking up their destination in innerInlets.
    MacroArgs(MacroOperator& macro, Patch& patch, ActionHandler& actions)
        : macro(macro), inletPins(*macro.getInlets()), patch(patch), actions(actions)
    {
        inletPins.addListener(this);
        patch.addOpCollectionListener(this);
        collectInnerInlets();
        for (const auto& cable : patch.getCables())
            if (innerInlets.count(cable.getDestinationId()) != 0)
                connected.push_back(cable.getDestinationId());
    }

    ~MacroArgs() override
    {
        leaveInnerInlets();
        inletPins.removeListener(this);
        patch.removeOpCollectionListener(this);
    }

    // Here a key is the operator id of an inner inlet module, not an inlet number, so it can be
    // compared directly with the cable destinations in connected.
    bool isInletFree(int key) override { return !contains(connected, key); }

    bool hasArgument(int key) override
    {
        auto* inner = findInner(key);
        return inner != nullptr && inner->getArguments().hasArgument(0);
    }

    juce::String getArgumentText(int key) override
    {
        auto* inner = findInner(key);
        return inner != nullptr ? inner->getArguments().getArgumentText(0) : juce::String();
    }

    // An inner inlet module's text is its argument 0. That change and the one for the arguments it
    // feeds go into one compound, so a single undo takes back both; when there is nothing to
    // spread, the compound holds the first change alone.
    void setArgumentText(int key, const juce::String& text) override
    {
        auto* inner = findInner(key);
        if (inner == nullptr || !inner->getArguments().hasArgument(0))
            return;
        auto compound = std::make_shared<CompoundAction>();
        compound->add(makeSetText(patch, key, inner->getArguments().getArgumentName(0), text));
        if (auto spread = makeSetStringAttributeAction(key, text, patch))
            compound->add(std::shared_ptr<AbstractAction>(std::move(spread)));
        actions.performAction(compound, true);
    }

    void argumentTextChanged(dataflow::Arguments*, int, const juce::String&) override { broadcast(); }

    void cableAdded(const patch::CableId& cable) override
    {
        if (innerInlets.count(cable.getDestinationId()) == 0)
            return;
        connected.push_back(cable.getDestinationId());
        broadcast();
    }

    void cableRemoved(const patch::CableId& cable) override
    {
        if (innerInlets.count(cable.getDestinationId()) != 0 && eraseOne(connected, cable.getDestinationId()))
            broadcast();
    }

    void broadcasterChanged(Broadcaster& sender) override
    {
        if (&sender != &inletPins)
            return;
        collectInnerInlets();
        broadcast();
    }

private:
    Operator* findInner(int key) const
    {
        auto it = innerInlets.find(key);
        return it == innerInlets.end() ? nullptr : it->second;
    }

    // An inner operator may have been removed from the patch since it was collected. Its stored
    // pointer is therefore compared with what the patch now finds under the id, and is
    // dereferenced only if the two match.
    void leaveInnerInlets()
    {
        for (auto& [id, inner] : innerInlets)
            if (auto* op = patch.findOperator(id); op == inner)
                inner->getArguments().removeListener(this);
        innerInlets.clear();
    }

    // Leaves the old set first, so that a repeated call neither registers twice with a module that
    // stayed nor keeps entries for one that went.
    void collectInnerInlets()
    {
        leaveInnerInlets();
        for (auto* inlet : macro.getDataInlets())
        {
            auto* op = patch.findOperator(inlet->getId());
            if (op == nullptr)
                continue;
            op->getArguments().addListener(this);
            innerInlets[op->getId()] = op;
        }
    }

    MacroOperator& macro;
    Pins& inletPins;
    Patch& patch;
    ActionHandler& actions;
    std::map<int, Operator*> innerInlets;
    // One entry per cable arriving at an inner inlet module, holding that module's id.
    std::vector<int> connected;
};

} // namespace

//==============================================================================
ArgPanel::ArgPanel(std::unique_ptr<ArgsAdaptor> adaptorToUse, RackModule& boxToUse,
                   Rack::HoveredItem& hoveredToUse)
    : adaptor(std::move(adaptorToUse)), box(boxToUse), hovered(hoveredToUse)
{
    hovered.addListener(this);
    adaptor->addListener(this);
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

// The panel unregisters from the adaptor while it still exists; destroying the adaptor then ends
// its own registrations with the patch and the arguments.
ArgPanel::~ArgPanel()
{
    adaptor->removeListener(this);
    hovered.removeListener(this);
    cells.clear();
    adaptor.reset();
}

juce::Font ArgPanel::getArgumentFont()
{
    static const juce::Font font = []
    {
        // Catching inside the initialiser lets the static finish with the fallback font, which
        // then stays in use for the rest of the run.
        try
        {
            return FontHolder::getInstance()->getBoldFont().withHeight(15.0f);
        }
        catch (const std::exception&)
        {
            return juce::Font(15.0f, juce::Font::bold);
        }
    }();
    return font;
}

// Example with column 40 and index 1: x starts at 41 and w at 38. Text 10 wide gives d = 6, so x =
// 47 and w = 26, the text plus 16. Text 30 wide gives d = -4, which widens the cell to 46 at x =
// 37; the last step then trims it to 40 at x = 40.
juce::Rectangle<int> ArgPanel::cellArea(int index, float columnWidth, int panelHeight, int textWidth)
{
    const int cw = (int)columnWidth;
    int x = (int)((float)index * columnWidth) + 1;
    int w = std::max(0, cw - 2);
    const int h = std::max(0, panelHeight);
    if (textWidth < w)
    {
        const int d = (w - textWidth - 16) / 2;
        x += d;
        w = std::max(0, w - 2 * d);
    }
    // Reached with a small w when the text is at least as wide as the column allows. For column 12
    // at index 0 and text 20 wide, w grows from 10 to 16 and is then cut to 12 at x = 0, so the
    // column's limit wins over the minimum width.
    if (w <= 15)
    {
        const int e = (16 - w) / 2;
        x -= e;
        w += 2 * e;
    }
    if (w > cw)
    {
        const int f = (w - cw) / 2;
        x += f;
        w = std::max(0, w - 2 * f);
    }
    return {x, 0, w, h};
}

void ArgPanel::layoutCells()
{
    cells.clear();
    const auto& inlets = box.getInlets();
    const int n = (int)inlets.size();
    if (n == 0)
        return;
    // The width stays fractional so that rounding doesn't add up: 100 pixels over three inlets
    // start their columns at 0, 33 and 66.
    const float column = n >= 2 ? (float)getWidth() / (float)n : (float)getWidth();
    const auto font = getArgumentFont();
    for (int i = 0; i < n; ++i)
    {
        const int key = inlets[(size_t)i].key;
        // A skipped inlet still uses up its index, so the remaining cells stay above their own
        // inlets.
        if (!adaptor->isInletFree(key) || !adaptor->hasArgument(key))
            continue;
        const auto text = adaptor->getArgumentText(key).trim();
        cells[key] = {key, cellArea(i, column, getHeight(), font.getStringWidth(text)), text};
    }
}

std::optional<ArgPanel::Hit> ArgPanel::findArgumentAt(juce::Point<int> point) const
{
    if (!getLocalBounds().contains(point))
        return std::nullopt;
    // Cells with empty text are found too, so an argument without text can still be hovered and
    // edited.
    for (const auto& [key, cell] : cells)
        if (cell.area.contains(point))
            return Hit{box.getOperatorId(), key};
    return std::nullopt;
}

void ArgPanel::paint(juce::Graphics& g)
{
    if (box.getInlets().empty())
        return;
    g.setFont(getArgumentFont());
    for (const auto& [key, cell] : cells)
    {
        // An empty argument is drawn only while hovered, as "..." to show that something is there.
        const bool hot = key == hoveredKey;
        if (!hot && cell.text.isEmpty())
            continue;
        g.setColour(juce::Colour(hot ? hoveredTextColour : textColour));
        g.drawText(hot && cell.text.isEmpty() ? juce::String("...") : cell.text, cell.area,
                   juce::Justification::centred, true);
    }
}

void ArgPanel::resized()
{
    layoutCells();
    repaint();
}

// A change of the hovered item leaves the cells as they are and only updates the key. An item of
// another box's operator gives -1, which clears the highlight here.
void ArgPanel::broadcasterChanged(Broadcaster& source)
{
    if (&source == adaptor.get())
        layoutCells();
    else if (&source == &hovered)
        hoveredKey = hovered.getKind() == 2 && hovered.getArgumentOperator() == box.getOperatorId()
                         ? hovered.getDetail()
                         : -1;
    repaint();
}

// The adaptor keeps references to the arguments, patch and action handler, so all three must
// outlive it.
std::unique_ptr<ArgPanel::ArgsAdaptor> makeDirectArgsAdaptor(int operatorId, dataflow::Arguments& arguments,
                                                             Patch& patch, ActionHandler& actions)
{
    return std::make_unique<DirectArgs>(operatorId, arguments, patch, actions);
}

// The macro's inlet pins are held by reference as well, so they must live as long as the adaptor,
// whose destructor still unregisters from them.
std::unique_ptr<ArgPanel::ArgsAdaptor> makeMacroArgsAdaptor(MacroOperator& macro, Patch& patch,
                                                            ActionHandler& actions)
{
    return std::make_unique<MacroArgs>(macro, patch, actions);
}
