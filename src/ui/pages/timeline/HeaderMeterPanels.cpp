/*
 * Lays out two header strips with an add button each and turns a click into a dialog request. The
 * click looks up the bar at the body's caret and hands it, with a point in body coordinates, to
 * the callback given at construction, which calls the page's operations. Shortcut broadcasts
 * refresh the tooltips, and layout broadcasts rerun the same code as a resize, so visibility is
 * settled there too.
 */
#include "ui/pages/timeline/HeaderMeterPanels.h"

#include "core/WrapperType.h"
#include "foundation/settings/Shortcuts.h"
#include "ui/pages/timeline/RulerComp.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"

Header::MeterPanels::Panel::Panel(const juce::String& title, const juce::String& tip,
                                  const juce::String& command, OpenDialog open, Body& b,
                                  keyboard::Shortcuts& keys)
    : label(makeLabel(title)), addButton(component::makeAddButton()), openDialog(std::move(open)), body(b),
      tooltip(tip), shortcuts(keys), commandId(command)
{
    label->setJustificationType(juce::Justification::centredLeft);
    label->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*label);
    addAndMakeVisible(*addButton);
    addButton->addListener(this);
    shortcuts.addListener(this);
    updateTooltip();
}

Header::MeterPanels::Panel::~Panel()
{
    shortcuts.removeListener(this);
    addButton->removeListener(this);
}

void Header::MeterPanels::Panel::updateTooltip()
{
    addButton->setTooltip(keyboard::appendKeyDescription(tooltip, shortcuts, commandId));
}

void Header::MeterPanels::Panel::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff101010));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void Header::MeterPanels::Panel::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a width of 200 the label spans 8 to 168 and the button 172 to 194, which leaves a 4 px
    // gap.
    label->setBounds(8, 0, w - 40, h);
    addButton->setBounds(w - 28, (h - 22) / 2 - 1, 22, 22);
}

void Header::MeterPanels::Panel::pushButtonClicked(mivo::PushButton*)
{
    const int bar = body.getBarTimeline().barIndexAt(body.getCaretPosition());
    openDialog(bar, body.getLocalPoint(this, juce::Point<int>(getWidth() + 2, getHeight() + 2)));
}

// The callbacks keep a reference to operations, so it must outlive the panels.
Header::MeterPanels::MeterPanels(Body& body, Body::Layout& l, ArrangeFrame::Operations& operations)
    : layout(l),
      timeSignature(std::make_unique<Panel>(
          "Time Signature", "Add a time signature change at the current cursor position",
          "arrangement--add-time-sig",
          [&operations](int bar, juce::Point<int> at) { operations.showTimeSignatureDialog(bar, at); }, body,
          body.getContext().shortcuts)),
      tempo(std::make_unique<Panel>(
          "Tempo", "Add a tempo change at the current cursor position", "arrangement--add-tempo",
          [&operations](int bar, juce::Point<int> at) { operations.showTempoDialog(bar, at); }, body,
          body.getContext().shortcuts))
{
    // The container lets clicks through where no panel lies, while its children still receive
    // theirs.
    setInterceptsMouseClicks(false, true);
    addChildComponent(*timeSignature);
    addChildComponent(*tempo);
    layout.addListener(this);
    // Both panels were added hidden, so this first call is what shows them without waiting for a
    // size change or a broadcast.
    resized();
}

Header::MeterPanels::~MeterPanels()
{
    layout.removeListener(this);
}

void Header::MeterPanels::resized()
{
    const bool standalone = isStandaloneWrapper();
    const int w = getWidth();
    timeSignature->setVisible(standalone || layout.isInternalSync());
    tempo->setVisible(standalone);
    timeSignature->setBounds(0, 0, w, RulerComp::timeSigRowHeight);
    // The fixed offset leaves no gap, since the tempo shows only when the time signature does.
    tempo->setBounds(0, RulerComp::timeSigRowHeight, w, RulerComp::tempoRowHeight);
}
