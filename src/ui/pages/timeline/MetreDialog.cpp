/*
 * Places, shows and closes the dialogs that change something at a bar of the timeline. showForBody
 * holds the body, hands the dialog to the hover box and gives it the focus; from then on Return or
 * a button leads to commit or close. Both of these and the destructor end in releaseBody, whose
 * flag pairs the one hold with one release.
 */
#include "ui/pages/timeline/MetreDialog.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/pages/timeline/Body.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"

juce::Rectangle<int> metreDialogBounds(Body& body, juce::Point<int> point, int width, int height)
{
    auto& main = body.getContext().mainComponent;
    const auto at = main.getLocalPoint(&body, point);
    const auto area = main.getLocalBounds();
    // The size is limited first, so that the right edge minus w can't fall left of the area. A
    // dialog 200 wide asked for at x 900 in a component 1000 wide goes to min(900, 800) = 800.
    const int w = std::min(width, area.getWidth()), h = std::min(height, area.getHeight());
    const int x = std::max(area.getX(), std::min(at.x, area.getRight() - w));
    const int y = std::max(area.getY(), std::min(at.y, area.getBottom() - h));
    return {x, y, w, h};
}

void MetreDialog::showForBody(Body& body, std::unique_ptr<MetreDialog> dialog, juce::Point<int> point)
{
    body.hold();
    // Taken before the move below, which leaves dialog empty.
    auto* shown = dialog.get();
    const auto bounds = metreDialogBounds(body, point, shown->getWidth(), shown->getHeight());
    body.getContext().showHoverBox(std::move(dialog), bounds);
    shown->grabKeyboardFocus();
}

MetreDialog::MetreDialog(Body& b, int barIndex, const juce::String& changeName, int width, int height)
    : body(&b), bar(barIndex), title(makeLabel("Bar " + juce::String(barIndex + 1) + " " + changeName, 2)),
      ok(makeTextButton("OK")), cancel(makeTextButton("Cancel"))
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setSize(width, height);

    title->setBounds(8, 8, 176, 16);
    ok->setBounds(width - 148, height - 32, 64, 24);
    cancel->setBounds(width - 76, height - 32, 64, 24);

    ok->addListener(this);
    cancel->addListener(this);
}

MetreDialog::~MetreDialog()
{
    releaseBody();
}

void MetreDialog::addAndMakeVisibleWithFields(std::initializer_list<juce::Component*> fields)
{
    addAndMakeVisible(title.get());
    for (auto* field : fields)
        addAndMakeVisible(field);
    addAndMakeVisible(ok.get());
    addAndMakeVisible(cancel.get());
}

void MetreDialog::releaseBody()
{
    if (released)
        return;

    released = true;
    if (auto* b = body.getComponent())
        b->release();
}

void MetreDialog::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

bool MetreDialog::keyPressed(const juce::KeyPress& key)
{
    if (!keyboard::isReturnKey(key))
        return false;

    commit();
    return true;
}

void MetreDialog::buttonClicked(juce::Button* button)
{
    if (button == ok.get())
        commit();
    else if (button == cancel.get())
        close();
}

void MetreDialog::commit()
{
    if (auto* b = body.getComponent())
        record(*b);

    close();
}

void MetreDialog::close()
{
    // Closing the box may delete this dialog, which it owns. After that no member may be touched,
    // and the destructor has already released the body.
    const juce::Component::SafePointer<MetreDialog> self(this);

    if (auto* box = findParentComponentOfClass<HoverBox>())
        closeModalComponent(box);

    if (self == nullptr)
        return;

    if (auto* b = body.getComponent())
        b->grabKeyboardFocus();
    releaseBody();
}
