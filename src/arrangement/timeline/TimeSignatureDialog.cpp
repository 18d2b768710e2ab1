/*
 * Lets the user choose the numerator and denominator of one bar's time signature and records them
 * as an undoable action. The static show fetches the starting signature, holds the body and passes
 * the dialog to the hover box, placed by the same function as the tempo dialog. OK and Return
 * commit and then close, while Cancel only closes. Since closing can destroy the dialog, both
 * close and the destructor try to release the body, and a flag lets just the first of them do it.
 */
#include "arrangement/timeline/TimeSignatureDialog.h"

#include "arrangement/timeline/Body.h"
#include "arrangement/timeline/TempoDialog.h"
#include "editor/window/UIEditor.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "widgets/controls/Spinner.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"

metre::TimeSignature TimeSignatureDialog::initialSignature(Body& body, int bar)
{
    const auto& signatures = body.getEditor().getServices().metre.getTimeSignatures();
    // Signatures of earlier bars are not consulted: with 3/4 at bar 0 and nothing at bar 8, the
    // dialog for bar 8 starts at 4/4.
    const auto found = signatures.find(bar);
    return found != signatures.end() ? found->second : metre::TimeSignature(4, 4);
}

void TimeSignatureDialog::show(Body& body, int bar, juce::Point<int> point)
{
    auto dialog = std::make_unique<TimeSignatureDialog>(body, bar, initialSignature(body, bar));
    // Matches the release in releaseBody; code that builds the dialog itself has to take this hold
    // too.
    body.hold();
    // Kept because release() empties the smart pointer as the box receives the dialog, and the
    // focus call still needs it.
    auto* shown = dialog.get();
    body.getEditor().showHoverBox(dialog.release(), metreDialogBounds(body, point, width, height), 1);
    shown->grabKeyboardFocus();
}

TimeSignatureDialog::TimeSignatureDialog(Body& b, int barIndex, metre::TimeSignature signature)
    : body(&b), bar(barIndex), title(makeLabel("Bar " + juce::String(barIndex + 1) + " Time Signature", 2)),
      numeratorCaption(makeLabel("Numerator:")), denominatorCaption(makeLabel("Denominator:")),
      numerator(component::makeStandardSpinner()), denominator(makeComboBox()), ok(makeTextButton("OK")),
      cancel(makeTextButton("Cancel"))
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setSize(width, height);

    numeratorCaption->setJustificationType(juce::Justification::centredRight);
    denominatorCaption->setJustificationType(juce::Justification::centredRight);
    numerator->setMinimum(1.0, false);
    numerator->setMaximum(127.0, false);
    numerator->setInterval(1.0, false);
    numerator->setValue(signature.numerator, false);

    // Each denominator is its own item id, so commit can read the number straight from the
    // selection. Id 0 stays free, as a combo box uses it for "nothing selected".
    for (int d : {1, 2, 4, 8, 16, 32})
        denominator->addItem(juce::String(d), d);
    // An id that is not in the list would leave the box blank, hence the rounding.
    denominator->setSelectedId(metre::roundDenominator(signature.denominator), juce::dontSendNotification);

    title->setBounds(8, 8, 176, 16);
    numeratorCaption->setBounds(16, 36, 94, 22);
    numerator->setBounds(120, 36, 96, 22);
    denominatorCaption->setBounds(16, 66, 94, 22);
    denominator->setBounds(120, 66, 80, 22);
    // The buttons hang from the bottom right corner: OK covers x = 84 to 148, Cancel 156 to 220,
    // both y = 108 to 132.
    ok->setBounds(width - 148, height - 32, 64, 24);
    cancel->setBounds(width - 76, height - 32, 64, 24);

    // Adding a child does not pass on ownership; the unique pointers still delete the controls.
    for (auto* child : std::initializer_list<juce::Component*>{title.get(), numeratorCaption.get(),
                                                               numerator.get(), denominatorCaption.get(),
                                                               denominator.get(), ok.get(), cancel.get()})
        addAndMakeVisible(child);
    ok->addListener(this);
    cancel->addListener(this);
}

TimeSignatureDialog::~TimeSignatureDialog()
{
    releaseBody();
}

void TimeSignatureDialog::releaseBody()
{
    if (released)
        return;

    released = true;
    // The safe pointer is null once the body has been deleted, and there is no count left to give
    // back.
    if (auto* b = body.getComponent())
        b->release();
}

void TimeSignatureDialog::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

bool TimeSignatureDialog::keyPressed(const juce::KeyPress& key)
{
    // Only Return is used up here; any other key goes on to the parents.
    if (!keyboard::isReturnKey(key))
        return false;

    commit();
    return true;
}

void TimeSignatureDialog::buttonClicked(juce::Button* button)
{
    if (button == ok.get())
        commit();
    else if (button == cancel.get())
        close();
}

void TimeSignatureDialog::commit()
{
    if (auto* b = body.getComponent())
    {
        // Must come before getValue, so that a number still being typed counts.
        numerator->commitText();
        // The cast drops any fraction, and the clamp and rounding apply to the values as read,
        // whatever the controls held.
        const metre::TimeSignature signature(metre::clampNumerator((int)numerator->getValue()),
                                             metre::roundDenominator(denominator->getSelectedId()));
        b->getEditor().getActionHandler().performAction(
            metre::makeSetTimeSigAction(b->getEditor().getServices().metre, bar, signature), false);
    }

    // Must stay the last step, because the dialog may be deleted inside it.
    close();
}

void TimeSignatureDialog::close()
{
    const juce::Component::SafePointer<TimeSignatureDialog> self(this);

    // Without a hover box around it the dialog stays alive, and only the focus and the hold go
    // back to the body.
    if (auto* box = findParentComponentOfClass<HoverBox>())
        closeModalComponent(box);

    // When the box has taken the dialog with it, the members below no longer exist and the
    // destructor has done the release.
    if (self == nullptr)
        return;

    if (auto* b = body.getComponent())
        b->grabKeyboardFocus();
    releaseBody();
}
