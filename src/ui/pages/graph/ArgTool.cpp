/*
 * Turns a press on an argument into a text editor on release, or into a lasso once the pointer has
 * been dragged. take() has to come first: the key and panel it stores are read by mouseUp(), and
 * again by editingFinished() when the editor closes at some later time. The panel may be gone by
 * then, so each use checks it for null.
 */
#include "ui/pages/graph/ArgTool.h"

#include "ui/pages/graph/ArgPanel.h"
#include "ui/pages/graph/ToolRules.h"

ArgTool::ArgTool(Rack& rackToUse) : rack(rackToUse) {}

ArgTool::~ArgTool() = default;

void ArgTool::take(int pressedOperator, int pressedKey, ArgPanel& pressedPanel)
{
    operatorId = pressedOperator;
    key = pressedKey;
    panel = &pressedPanel;
}

// A 40 wide cell at x = 100 falls short by 20, so it grows by 10 on both sides to x = 90, width
// 60. Heights below 2 and negative widths become 0.
juce::Rectangle<int> ArgTool::editorArea(juce::Rectangle<int> cell)
{
    constexpr int minimumWidth = 60;
    int x = cell.getX(), w = std::max(0, cell.getWidth());
    const int y = cell.getY() + 1, h = std::max(0, cell.getHeight() - 2);
    if (w < minimumWidth)
    {
        const int grow = (minimumWidth - w) / 2;
        x -= grow;
        w += 2 * grow;
    }
    return {x, y, w, h};
}

void ArgTool::mouseUp(const juce::MouseEvent&)
{
    if (panel == nullptr)
        return;
    // The argument may have vanished since the press, so its key is looked up afresh and a miss
    // opens nothing.
    const auto& cells = panel->getCells();
    auto cell = cells.find(key);
    if (cell == cells.end())
        return;

    auto& overlay = rack.getOverlay();
    const auto area = editorArea(overlay.getLocalArea(panel.getComponent(), cell->second.area));
    InlineEditor::Options options;
    options.justification = juce::Justification::centred;
    editor.show(cell->second.text, area, false, overlay, true, options);
    if (auto* text = editor.getTextEditor())
    {
        const auto font = ArgPanel::getArgumentFont();
        text->setIndents(4, 2);
        text->applyFontToAllText(font);
        text->setFont(font);
    }
}

void ArgTool::mouseDrag(const juce::MouseEvent& e)
{
    if (rack::tools::toolAfterDrag(rack::tools::ToolKind::argument, e.getDistanceFromDragStart(), 1) !=
        rack::tools::ToolKind::lasso)
        return;
    auto& overlay = rack.getOverlay();
    overlay.activate((int)rack::tools::ToolKind::lasso);
    // If the activation did not switch tools, the active one is still this, and forwarding would
    // recurse without end.
    if (auto* lasso = overlay.getActiveTool(); lasso != nullptr && lasso != this)
        lasso->mouseDrag(e);
}

void ArgTool::editingFinished(InlineEditor*, bool changed, const juce::String& text)
{
    if (changed && panel != nullptr)
        panel->getAdaptor().setArgumentText(key, text);

    // Closed from its own keys, the editor leaves them with the canvas, so that undo follows at once; closed
    // by a click elsewhere, the focus stays where the click put it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused == editor.getTextEditor())
        rack.grabKeyboardFocus();
}
