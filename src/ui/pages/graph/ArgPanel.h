#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/graph/Rack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>

class ActionHandler;
class MacroOperator;
class Patch;
class RackModule;
namespace dataflow
{
class Arguments;
}

/**
    The strip, 20 pixels high, just above a module box's inlets that shows the
    argument texts of the inlets no cable reaches: one column per inlet, one
    centred cell per shown argument. It sits on the canvas's overlay and never
    takes the mouse; the argument tool finds its cells (findArgumentAt) and
    hands new texts to its adaptor. Message thread.
*/
class ArgPanel : public juce::Component, public Broadcaster::Listener
{
public:
    /**
        What one box's panel shows and how an edit is stored. It broadcasts
        whenever one of its answers may have changed. Message thread.
    */
    class ArgsAdaptor : public Broadcaster
    {
    public:
        ~ArgsAdaptor() override = default;
        /** No cable arrives at the inlet. */
        virtual bool isInletFree(int key) = 0;
        virtual bool hasArgument(int key) = 0;
        virtual juce::String getArgumentText(int key) = 0;
        /** Stores the text as the argument's new text, as one undoable step that later edits of the same
            argument may meld into. */
        virtual void setArgumentText(int key, const juce::String& text) = 0;
    };

    /** One shown argument: its inlet key, its rectangle in panel coordinates and its trimmed text. */
    struct ArgCell
    {
        int key = 0;
        juce::Rectangle<int> area;
        juce::String text;
    };

    /** An argument under a point: the box's operator and the inlet key. */
    struct Hit
    {
        int operatorId = 0;
        int key = 0;
    };

    ArgPanel(std::unique_ptr<ArgsAdaptor> adaptor, RackModule& box, Rack::HoveredItem& hovered);
    ~ArgPanel() override;

    /** Rebuilds the cells from the box's inlets and the adaptor's answers. */
    void layoutCells();
    /** The cell under a point in panel coordinates; none outside the panel or between cells. */
    std::optional<Hit> findArgumentAt(juce::Point<int> point) const;

    const std::map<int, ArgCell>& getCells() const noexcept { return cells; }
    ArgsAdaptor& getAdaptor() const noexcept { return *adaptor; }
    /** The inlet key of the argument the pointer rests on; -1 for none. */
    int getHoveredKey() const noexcept { return hoveredKey; }

    /** The font of every panel and of the argument tool's editor: bold, 15 high. */
    static juce::Font getArgumentFont();
    /**
        A cell's rectangle for the inlet at `index` in columns `columnWidth`
        wide: the text's width plus 16 (17 when the spare room is odd),
        centred on the column, at least 15 wide and never wider than the
        column.
    */
    static juce::Rectangle<int> cellArea(int index, float columnWidth, int panelHeight, int textWidth);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void broadcasterChanged(Broadcaster& source) override;

    static constexpr juce::uint32 textColour = 0xff64b5f6;
    static constexpr juce::uint32 hoveredTextColour = 0xff4495d6;

private:
    std::unique_ptr<ArgsAdaptor> adaptor;
    RackModule& box;
    Rack::HoveredItem& hovered;
    std::map<int, ArgCell> cells;
    int hoveredKey = -1;
};

/** The adaptor of an operator with arguments of its own. */
std::unique_ptr<ArgPanel::ArgsAdaptor> makeDirectArgsAdaptor(int operatorId, dataflow::Arguments& arguments,
                                                             Patch& patch, ActionHandler& actions);

/** The adaptor of a macro: each inlet shows the argument of the "data inlet" module behind it, and an
    edit also reaches every argument that data inlet feeds inside the macro, in the same step. */
std::unique_ptr<ArgPanel::ArgsAdaptor> makeMacroArgsAdaptor(MacroOperator& macro, Patch& patch,
                                                            ActionHandler& actions);
