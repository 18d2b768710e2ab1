/*
 * Three controllers here tie a widget to an operator's attributes in both directions. Each
 * constructor pushes the current attributes into its widget and registers listeners; later
 * attribute changes arrive through the relay and are pushed again, while widget callbacks carry
 * the user's input back. The way back differs: the pad writes x and y live and records one step
 * when the drag ends, the grid commits its cell changes as an action, and the keyboard sends notes
 * to its operator without touching an attribute. The keyboard's lit keys are polled per frame
 * instead of relayed.
 */
#include "ui/pages/panel/MultiValueControllers.h"

#include "foundation/undo/CompoundAction.h"
#include "mappings/base/Range.h"
#include "operators/panel/GridOperator.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/XyPad1Operator.h"
#include "values/actions/BitgridActions.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"
#include "values/grids/Bitgrid.h"

#include <algorithm>

namespace panel
{

//==============================================================================
XyPadController::XyPadController(const PanelServices& s, XyPad1Operator& padOp)
    : ControllerBase(s, padOp), xAccessor(accessor<AttrDouble>("x")), yAccessor(accessor<AttrDouble>("y")),
      pad(own(std::make_unique<XyPadComponent>(1))), rangeX(find<controller::Range>("rangeX")),
      rangeY(find<controller::Range>("rangeY")), x(*xAccessor->get()), y(*yAccessor->get()),
      borderColour(find<ColourProperty>("borderColour")),
      backgroundColour(find<ColourProperty>("backgroundColour")),
      nodeColour(find<ColourProperty>("nodeColour")), nodeRadius(find<CnAttrDouble>("nodeRadius"))
{
    pushStyle();
    pushPoint();
    // The point and its ranges are relayed through the subscriptions, which bring changes from
    // other threads to the message thread before the pad is touched. The style attributes below
    // are relayed directly.
    for (auto* a : std::initializer_list<PersistableAttribute*>{&x, &y, &rangeX, &rangeY})
        relay.addAsync(*a, s.subscriptions);
    for (auto* a : std::initializer_list<PersistableAttribute*>{&borderColour, &backgroundColour, &nodeColour,
                                                                &nodeRadius})
        relay.add(*a);
    pad->addListener(this);
}

XyPadController::~XyPadController()
{
    // The pad is held here as a plain pointer after own() took it, so it must forget this listener
    // before the controller goes.
    pad->removeListener(this);
}

void XyPadController::pushStyle()
{
    pad->setStyle(borderColour.getColour(), backgroundColour.getColour(), nodeColour.getColour(),
                  (float)nodeRadius.getValue());
}

void XyPadController::pushPoint()
{
    // Both axes are set before the point, so the pad already has the current limits when the point
    // reaches it.
    const auto rx = rangeX.getRange();
    const auto ry = rangeY.getRange();
    pad->setXRange(rx.minimum, rx.maximum, rx.interval, false);
    pad->setYRange(ry.minimum, ry.maximum, ry.interval, false);
    pad->setPoint(0, x.getValue(), y.getValue(), false);
}

void XyPadController::attributeChanged(PersistableAttribute& changed)
{
    // The relay reports the attribute object itself, so comparing addresses tells which half to
    // refresh. A change to one axis or range pushes the whole point again.
    if (&changed == &x || &changed == &y || &changed == &rangeX || &changed == &rangeY)
        pushPoint();
    else
        pushStyle();
}

void XyPadController::dragStarted(XyPadComponent*, int index)
{
    // The start is kept because pointMoved overwrites x and y during the drag; dragEnded needs it
    // as the value to undo to.
    dragging = true;
    startX = pad->getPointX(index);
    startY = pad->getPointY(index);
}

void XyPadController::pointMoved(XyPadComponent*, int, double newX, double newY)
{
    if (!isInPatch())
        return;
    // Only a coordinate that moved is stored: going from (0.2, 0.5) to (0.3, 0.5) writes x alone.
    // The operator is signalled once per move, after both coordinates are in place.
    if (newX != x.getValue())
        x.setValue(newX);
    if (newY != y.getValue())
        y.setValue(newY);
    signal();
}

void XyPadController::dragEnded(XyPadComponent*, int index)
{
    // An end without a start has no valid start point, so it records nothing.
    if (!dragging)
        return;
    dragging = false;

    // Both coordinates go into one compound, so a single undo moves the point back on both axes.
    // It is recorded, not committed, because pointMoved has already stored the values.
    auto both = std::make_shared<CompoundAction>();
    both->add(attribute::SetValueAction<AttrDouble>::make(startX, pad->getPointX(index), xAccessor));
    both->add(attribute::SetValueAction<AttrDouble>::make(startY, pad->getPointY(index), yAccessor));
    record(both, false);
}

//==============================================================================
GridController::GridController(const PanelServices& s, GridOperator& gridOp)
    : ControllerBase(s, gridOp), grid(own(std::make_unique<GridComponent>())),
      bits(find<attr::Bitgrid>("bits")), borderColour(find<ColourProperty>("borderColour")),
      backgroundColour(find<ColourProperty>("backgroundColour")),
      nodeColour(find<ColourProperty>("nodeColour"))
{
    relay.addAsync(bits, s.subscriptions);
    relay.add(borderColour);
    relay.add(backgroundColour);
    relay.add(nodeColour);
    grid->addListener(this);
    pushColours();
    syncCells();
}

GridController::~GridController()
{
    grid->removeListener(this);
}

void GridController::pushColours()
{
    grid->setColours(borderColour.getColour(), backgroundColour.getColour(), nodeColour.getColour());
}

void GridController::syncCells()
{
    // One snapshot supplies both the size and the cells, so the loops stay within the dimensions
    // they were given even if the attribute changes meanwhile.
    const attr::Bitgrid::Snapshot snapshot(bits);
    grid->setGridSize(snapshot.getNumRows(), snapshot.getNumColumns());

    // Only differing cells are collected. When an edit made in the widget comes back through the
    // relay, its cells already match and nothing is set again.
    std::vector<GridComponent::CellChange> changes;
    for (int row = 0; row < snapshot.getNumRows(); ++row)
        for (int column = 0; column < snapshot.getNumColumns(); ++column)
        {
            const bool on = snapshot.get(row, column);
            if (grid->isCellOn(row, column) != on)
                changes.push_back({row, column, on});
        }

    if (!changes.empty())
        grid->setCells(changes, false);
}

void GridController::attributeChanged(PersistableAttribute& changed)
{
    if (&changed == &bits)
        syncCells();
    else
        pushColours();
}

void GridController::gridCellsChanged(GridComponent&, const std::vector<GridComponent::CellChange>& changes)
{
    if (changes.empty())
        return;

    std::vector<attr::CellChange> cells;
    cells.reserve(changes.size());
    for (const auto& c : changes)
        cells.push_back({c.row, c.column, c.on});
    // The action is built inside the callback, which moves the cells out; it can therefore supply
    // the full list only once.
    commit([&]() -> std::shared_ptr<AbstractAction>
           { return attr::makeSetBitsAction(accessor<attr::Bitgrid>("bits"), std::move(cells)); },
           true);
}

//==============================================================================
namespace
{
// Expects a note of 0 or more, counted from C: 61 % 12 is 1, a black key, while 60 % 12 is 0, a
// white one. A negative remainder would match nothing.
bool isBlackKey(int note)
{
    const int pitchClass = note % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}
} // namespace

KeyboardController::KeyboardController(const PanelServices& s, MidiKeyboardOperator& op)
    : ControllerBase(s, op), keyboardOp(op), keyboard(own(std::make_unique<MidiKeyboard>()))
{
    held.reserve(16);

    // Range and colours are set before the listeners are added, so the first frame tick finds a
    // configured keyboard.
    update();
    keyboard->addListener(this);
    for (auto* name : {"orientation", "lowNote", "numNotes", "edgeColour", "whiteKeyColour", "blackKeyColour",
                       "highlightColour"})
        relay.add(find<PersistableAttribute>(name));
    services.perFrame.addListener(this);
}

KeyboardController::~KeyboardController()
{
    // The frame tick is stopped first because onFrame uses both the keyboard and the held notes.
    services.perFrame.removeListener(this);
    keyboard->removeListener(this);
}

std::pair<int, int> KeyboardController::keyRangeFor(int lowNote, int numNotes)
{
    // The count is limited first, because the highest allowed start depends on it. A range that
    // runs past the top slides down instead of being cut: lowNote 120 with numNotes 24 gives 104
    // to 127. A count of 0 becomes 1.
    const int count = juce::jlimit(1, 128, numNotes);
    const int lowest = juce::jlimit(0, 128 - count, lowNote);
    int highest = lowest + count - 1;

    // The widget needs a white key in its range: a single black key takes the white one above it.
    if (count == 1 && isBlackKey(lowest))
        highest = lowest + 1;
    return {lowest, highest};
}

void KeyboardController::update()
{
    keyboard->setOrientation(find<AttrEnum>("orientation").getValue() != 0 ? 1 : 0);

    const auto range =
        keyRangeFor(find<CnAttrInt>("lowNote").getValue(), find<CnAttrInt>("numNotes").getValue());
    keyboard->setKeyRange(range.first, range.second);

    const auto highlight = find<ColourProperty>("highlightColour").getColour();
    keyboard->setColour(MidiKeyboard::outlineColour, find<ColourProperty>("edgeColour").getColour());
    keyboard->setColour(MidiKeyboard::whiteKeyColour, find<ColourProperty>("whiteKeyColour").getColour());
    keyboard->setColour(MidiKeyboard::blackKeyColour, find<ColourProperty>("blackKeyColour").getColour());
    keyboard->setColour(MidiKeyboard::whiteMarkColour, highlight);
    keyboard->setColour(MidiKeyboard::blackMarkColour, highlight);
}

void KeyboardController::keyDown(MidiKeyboard*, int, int note)
{
    // The bounds check also keeps the narrowing to eight bits below lossless.
    if (note < 0 || note > 127 || !isInPatch())
        return;
    keyboardOp.pressKey(note);
    // A note pressed twice gets two entries, and each release removes one, so it counts as held
    // until the last is gone.
    held.push_back(static_cast<std::uint8_t>(note));
}

void KeyboardController::keyUp(MidiKeyboard*, int, int note)
{
    if (note < 0 || note > 127)
        return;
    // Only the operator call depends on the patch. The held entry is removed either way, or the
    // key would stay shown as pressed after the controller left the patch.
    if (isInPatch())
        keyboardOp.releaseKey(note);
    const auto found = std::find(held.begin(), held.end(), static_cast<std::uint8_t>(note));
    if (found != held.end())
        held.erase(found);
}

void KeyboardController::onFrame()
{
    for (int key = keyboard->getLowestKey(); key <= keyboard->getHighestKey(); ++key)
    {
        // A key is shown for either reason, so releasing the pointer leaves it marked while the
        // operator still lights it. The widget is touched only when the state differs.
        const bool shown =
            std::find(held.begin(), held.end(), static_cast<std::uint8_t>(key)) != held.end() ||
            keyboardOp.isKeyLit(key);
        if (keyboard->isKeySelected(key) != shown)
            keyboard->setKeySelected(key, shown);
    }
}

} // namespace panel
