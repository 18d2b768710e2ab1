/*
 * Lets the user enter the tempo of one bar and records it as an undoable action. The static show
 * reads the starting value, takes a hold on the body and hands the dialog to the editor's hover
 * box. OK and Return go through commit, which stores the tempo and then closes; Cancel closes
 * directly. Closing may delete the dialog, so the hold is given back either in close or in the
 * destructor, with a flag that keeps it to one release.
 */
#include "arrangement/timeline/TempoDialog.h"

#include "arrangement/timeline/Body.h"
#include "editor/window/UIEditor.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "widgets/controls/Spinner.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"

#include <cmath>

// The size is limited first, then the position. In a 1000 px wide main component, a 262 px dialog
// asked for at x = 900 moves to 738. If the component is narrower than the dialog, the width
// shrinks to fit and x becomes the left edge.
juce::Rectangle<int> metreDialogBounds(Body& body, juce::Point<int> point, int width, int height)
{
    auto& main = body.getEditor().getMainComponent();
    const auto at = main.getLocalPoint(&body, point);
    const auto area = main.getLocalBounds();
    const int w = std::min(width, area.getWidth()), h = std::min(height, area.getHeight());
    const int x = std::max(area.getX(), std::min(at.x, area.getRight() - w));
    const int y = std::max(area.getY(), std::min(at.y, area.getBottom() - h));
    return {x, y, w, h};
}

double TempoDialog::initialTempo(Body& body, int bar)
{
    const auto& tempos = body.getEditor().getServices().metre.getTempos();
    // Only an exact match counts: with 90 stored at bar 0 and nothing at bar 4, bar 4 starts at
    // 120.
    const auto found = tempos.find(bar);
    return found != tempos.end() ? found->second : 120.0;
}

void TempoDialog::show(Body& body, int bar, juce::Point<int> point)
{
    auto dialog = std::make_unique<TempoDialog>(body, bar, initialTempo(body, bar));
    // The constructor takes no hold, yet the destructor gives one back, so whoever makes a dialog
    // without show must call hold as well.
    body.hold();
    auto* shown = dialog.get();
    body.getEditor().showHoverBox(dialog.release(), metreDialogBounds(body, point, width, height), 1);
    // Has to follow showHoverBox, as a component can take the focus only once it is on screen.
    shown->grabKeyboardFocus();
}

TempoDialog::TempoDialog(Body& b, int barIndex, double tempo)
    : body(&b), bar(barIndex), title(makeLabel("Bar " + juce::String(barIndex + 1) + " Tempo", 2)),
      caption(makeLabel("Beats per Minute:")), spinner(component::makeStandardSpinner()),
      ok(makeTextButton("OK")), cancel(makeTextButton("Cancel"))
{
    // Nothing behind an opaque component is painted, so paint must fill the whole area.
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setSize(width, height);

    caption->setJustificationType(juce::Justification::centredRight);
    spinner->setMinimum(metre::minTempo, false);
    spinner->setMaximum(metre::maxTempo, false);
    spinner->setInterval(0.01, false);
    spinner->getTextBox().setSelectAllWhenFocused(false);
    spinner->setValue(tempo, false);

    title->setBounds(8, 8, 176, 16);
    caption->setBounds(16, 36, 124, 22);
    spinner->setBounds(150, 36, 96, 22);
    // OK spans x = 114 to 178 and Cancel 186 to 250, leaving 8 px between them and 12 px at the
    // right.
    ok->setBounds(width - 148, height - 32, 64, 24);
    cancel->setBounds(width - 76, height - 32, 64, 24);

    for (auto* child : std::initializer_list<juce::Component*>{title.get(), caption.get(), spinner.get(),
                                                               ok.get(), cancel.get()})
        addAndMakeVisible(child);
    ok->addListener(this);
    cancel->addListener(this);
}

TempoDialog::~TempoDialog()
{
    releaseBody();
}

void TempoDialog::releaseBody()
{
    if (released)
        return;

    // Set before the call, so a destructor running after close finds nothing left to give back.
    released = true;
    if (auto* b = body.getComponent())
        b->release();
}

void TempoDialog::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

bool TempoDialog::keyPressed(const juce::KeyPress& key)
{
    // Other keys are reported as unused, which lets them travel on to the parent components.
    if (!keyboard::isReturnKey(key))
        return false;

    commit();
    return true;
}

void TempoDialog::buttonClicked(juce::Button* button)
{
    if (button == ok.get())
        commit();
    else if (button == cancel.get())
        close();
}

void TempoDialog::commit()
{
    if (auto* b = body.getComponent())
    {
        // Typed text has to reach the spinner's value before it is read below.
        spinner->commitText();
        // The spinner's grid of 0.01 steps from 1 lands a hair off most hundredths (97.35 + 1e-14):
        // the tempo stored is the hundredth the user saw.
        const double bpm = metre::clampTempo(std::round(spinner->getValue() * 100.0) / 100.0);
        b->getEditor().getActionHandler().performAction(
            metre::makeSetTempoAction(b->getEditor().getServices().metre, bar, bpm), false);
    }

    // The dialog may be gone after this, so no member may be used here or in the callers
    // afterwards.
    close();
}

void TempoDialog::close()
{
    // Tells after the box has closed whether this object still exists. If it was deleted, its
    // destructor has already released the body.
    const juce::Component::SafePointer<TempoDialog> self(this);

    if (auto* box = findParentComponentOfClass<HoverBox>())
        closeModalComponent(box);

    if (self == nullptr)
        return;

    if (auto* b = body.getComponent())
        b->grabKeyboardFocus();
    releaseBody();
}
