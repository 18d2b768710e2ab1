#pragma once

#include "ui/keyboards/MidiKeyboard.h"
#include "ui/pages/panel/ControllerBase.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/controls/GridComponent.h"
#include "widgets/controls/XyPadComponent.h"
#include "widgets/perframe/PerFrame.h"

#include <cstdint>
#include <vector>

class AttrDouble;
class ColourProperty;
class CnAttrDouble;
class GridOperator;
class MidiKeyboardOperator;
class XyPad1Operator;

namespace attr
{
class Bitgrid;
}
namespace controller
{
class Range;
}

namespace panel
{

/**
    The xy pad (158): one point over "x" and "y" within "rangeX" and
    "rangeY". A drag stores both live and signals the operator; its end
    records one step of both from where the point started. Message thread.
*/
class XyPadController : public ControllerBase,
                        private XyPadComponent::Listener,
                        private AttributeRelay::Listener
{
public:
    XyPadController(const PanelServices& services, XyPad1Operator& op);
    ~XyPadController() override;

    XyPadComponent& getPad() noexcept { return *pad; }

private:
    void dragStarted(XyPadComponent*, int index) override;
    void pointMoved(XyPadComponent*, int index, double x, double y) override;
    void dragEnded(XyPadComponent*, int index) override;
    void attributeChanged(PersistableAttribute& changed) override;

    void pushStyle();
    void pushPoint();

    std::shared_ptr<TypedAccessor<AttrDouble>> xAccessor, yAccessor;
    XyPadComponent* pad;
    AttributeRelay relay{*this};
    controller::Range& rangeX;
    controller::Range& rangeY;
    AttrDouble& x;
    AttrDouble& y;
    ColourProperty& borderColour;
    ColourProperty& backgroundColour;
    ColourProperty& nodeColour;
    CnAttrDouble& nodeRadius;
    double startX = 0.0, startY = 0.0;
    bool dragging = false;
};

/** The grid (161): a GridComponent over "bits"; each gesture's cell changes meld into one step. */
class GridController : public ControllerBase,
                       private GridComponent::Listener,
                       private AttributeRelay::Listener
{
public:
    GridController(const PanelServices& services, GridOperator& op);
    ~GridController() override;

    GridComponent& getGrid() noexcept { return *grid; }

private:
    void gridCellsChanged(GridComponent&, const std::vector<GridComponent::CellChange>& changes) override;
    void attributeChanged(PersistableAttribute& changed) override;
    void pushColours();
    void syncCells();

    GridComponent* grid;
    AttributeRelay relay{*this};
    attr::Bitgrid& bits;
    ColourProperty& borderColour;
    ColourProperty& backgroundColour;
    ColourProperty& nodeColour;
};

/**
    The keyboard (103): keys played with the pointer go straight to the
    operator's note queue and are held until released; every frame the keys
    show what is held here or lit by the operator. The range is kept within
    0 to 127 whatever "lowNote" and "numNotes" hold, so the widget is never
    handed a note outside it. Message thread.
*/
class KeyboardController : public ControllerBase,
                           private MidiKeyboard::Listener,
                           private AttributeRelay::Listener,
                           private PerFrame::Listener
{
public:
    KeyboardController(const PanelServices& services, MidiKeyboardOperator& op);
    ~KeyboardController() override;

    MidiKeyboard& getKeyboard() noexcept { return *keyboard; }
    const std::vector<std::uint8_t>& getHeldNotes() const noexcept { return held; }

    /** The lowest and highest key shown for those attribute values. */
    static std::pair<int, int> keyRangeFor(int lowNote, int numNotes);

    void onFrame() override;

private:
    void pointerDown(MidiKeyboard*, int, int) override {}
    void keyDown(MidiKeyboard*, int source, int note) override;
    void keyUp(MidiKeyboard*, int source, int note) override;
    void pointerUp(MidiKeyboard*, int) override {}
    void attributeChanged(PersistableAttribute&) override { update(); }
    void update();

    MidiKeyboardOperator& keyboardOp;
    MidiKeyboard* keyboard;
    AttributeRelay relay{*this};
    std::vector<std::uint8_t> held;
};

} // namespace panel
