/*
 * Places, fits and tears down the window around a plug-in's editor. The place lives in the node's
 * properties: moves write it and the node's next window reads it back, so it outlasts the window.
 * Keys are passed on to the key target, and closing is left to the owning graph.
 */
#include "hosting/graph/PluginWindow.h"

#include "hosting/graph/FilterGraph.h"

namespace
{
/** The background of dialogs and plug-in windows in the program's dark style. */
const juce::Colour windowBackground(0xff22222c);

int storedOrRandom(const juce::NamedValueSet& properties, const juce::Identifier& name)
{
    if (const auto* value = properties.getVarPointer(name))
        return static_cast<int>(*value);
    return 100 + juce::Random::getSystemRandom().nextInt(400);
}
} // namespace

PluginWindow::PluginWindow(juce::AudioProcessorEditor* editor, MivoAudioProcessorGraph::Node& n,
                           bool isGeneric, FilterGraph* graph, juce::Component* target)
    : juce::DocumentWindow(editor->getName(), windowBackground,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      node(n), generic(isGeneric), owner(graph), keyTarget(target)
{
    setUsingNativeTitleBar(true);
    setTitleBarHeight(22);
    // An interim size: setContentOwned, given true, then fits the window to the editor.
    setSize(400, 300);
    setContentOwned(editor, true);

    // y is drawn first so that a window's place follows from the random sequence the same way each time.
    const auto y = storedOrRandom(node.properties, "uiLastY");
    const auto x = storedOrRandom(node.properties, "uiLastX");
    setTopLeftPosition(x, y);

    setVisible(true);
    toFront(true);
}

PluginWindow::~PluginWindow()
{
    setVisible(false);
    if (keyTarget != nullptr)
        keyTarget->grabKeyboardFocus();
    // Deletes the owned editor while this class's members still exist; the base destructor runs
    // only after they are gone.
    clearContentComponent();
}

bool PluginWindow::keyPressed(const juce::KeyPress& key)
{
    if (keyTarget != nullptr)
        keyTarget->keyPressed(key);
    // Counts the key as used whether or not the target took it.
    return true;
}

void PluginWindow::moved()
{
    node.properties.set("uiLastX", getX());
    node.properties.set("uiLastY", getY());
}

void PluginWindow::childBoundsChanged(juce::Component* child)
{
    if (child == getContentComponent() || (getContentComponent() == nullptr && child == nullptr))
        juce::DocumentWindow::childBoundsChanged(child);
}

void PluginWindow::closeButtonPressed()
{
    if (owner != nullptr)
        owner->closeWindow(*this);
}
