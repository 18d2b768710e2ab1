/*
 * Draws one lane's header and turns its buttons into operations. At construction a pair of
 * watchers is picked by lane type, and each turns changes in its source into a broadcast. The
 * header keeps its own copies of name, colour and selection, refreshes them in broadcasterChanged
 * and paints from those copies alone. Clicks go the other way, through the content's operations or
 * an undoable action, and the header shows their outcome when the model broadcasts it back.
 */
#include "ui/pages/timeline/HeaderLaneHeader.h"

#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/EnablementProxy.h"
#include "arrangement/Lane.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/pages/timeline/HeaderContent.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/ColourProperty.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

namespace
{
constexpr juce::uint32 nameColour = 0xfff0f0f0;
// Used both for drawing the name and for the area repainted when it changes, so the two stay in
// step.
constexpr int nameRowHeight = 18;
constexpr int colourStripWidth = 4;

/** A sequencer lane's name: the operator's "name" attribute. */
class ModuleNameWatcher : public Header::NameWatcher, private AttributeRelay::Listener
{
public:
    explicit ModuleNameWatcher(Operator& op) : attribute(op.getNameAttribute())
    {
        // An operator may have no name attribute; the name is then empty and this watcher does not
        // broadcast.
        if (attribute != nullptr)
            relay.add(*attribute);
    }

    juce::String getName() const override
    {
        return attribute != nullptr ? attribute->getValue() : juce::String();
    }

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    AttrString* attribute;
    AttributeRelay relay{*this};
};

/** A sequencer lane's colour: the sequencer's "colour" attribute. */
class ModuleColourWatcher : public Header::ColourWatcher, private AttributeRelay::Listener
{
public:
    explicit ModuleColourWatcher(StepSequencerOperator& sequencer) : attribute(sequencer.colour())
    {
        relay.add(attribute);
    }

    juce::Colour getColour() const override { return attribute.getColour(); }

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    ColourProperty& attribute;
    AttributeRelay relay{*this};
};

/** A curve lane's name and colour, both told by the curve's broadcaster. */
template <typename Base>
class CurveWatcher : public Base, private Broadcaster::Listener
{
public:
    // The curve keeps a plain pointer to this watcher, so the destructor must take it out again
    // while the curve still exists.
    explicit CurveWatcher(arrange::Curve& c) : curve(c) { curve.Broadcaster::addListener(this); }
    ~CurveWatcher() override { curve.Broadcaster::removeListener(this); }

protected:
    arrange::Curve& curve;

private:
    // Base is a template parameter, so the inherited broadcast() is only found through this->.
    void broadcasterChanged(Broadcaster&) override { this->broadcast(); }
};

class AutomationCurveNameWatcher : public CurveWatcher<Header::NameWatcher>
{
public:
    using CurveWatcher::CurveWatcher;
    juce::String getName() const override { return curve.getName(); }
};

class AutomationCurveColourWatcher : public CurveWatcher<Header::ColourWatcher>
{
public:
    using CurveWatcher::CurveWatcher;
    juce::Colour getColour() const override { return curve.getColour(); }
};

/** What a lane of a type this program does not know shows. */
class FixedWatcher : public Header::NameWatcher
{
public:
    // Inside the initialiser, text means the parameter, which is moved into the member of the same
    // name.
    explicit FixedWatcher(juce::String text) : text(std::move(text)) {}
    juce::String getName() const override { return text; }

private:
    juce::String text;
};

// Fixed grey for lanes with no colour source; it has nothing to listen to and so does not
// broadcast.
class FixedColourWatcher : public Header::ColourWatcher
{
public:
    juce::Colour getColour() const override { return juce::Colour(0xff808080); }
};
} // namespace

// A lane whose operator or curve is not found falls through to the fixed text, as does one of
// another type: id 7 shows "Lane 7".
std::unique_ptr<Header::NameWatcher> Header::LaneHeader::makeNameWatcher(arrange::Lane* lane,
                                                                         Content& content)
{
    if (lane->getType() == arrange::Lane::sequencerLane)
        if (auto* op = content.getPatch().findOperator(lane->getId()))
            return std::make_unique<ModuleNameWatcher>(*op);

    if (lane->getType() == arrange::Lane::automationLane)
        if (auto* curve = content.getCurves().find(lane->getId()))
            return std::make_unique<AutomationCurveNameWatcher>(*curve);

    return std::make_unique<FixedWatcher>("Lane " + juce::String(lane->getId()));
}

// Stricter than the name: the operator must also be a StepSequencerOperator, so a sequencer lane
// with another kind of operator shows its real name on a grey strip.
std::unique_ptr<Header::ColourWatcher> Header::LaneHeader::makeColourWatcher(arrange::Lane* lane,
                                                                             Content& content)
{
    if (lane->getType() == arrange::Lane::sequencerLane)
        if (auto* sequencer =
                dynamic_cast<StepSequencerOperator*>(content.getPatch().findOperator(lane->getId())))
            return std::make_unique<ModuleColourWatcher>(*sequencer);

    if (lane->getType() == arrange::Lane::automationLane)
        if (auto* curve = content.getCurves().find(lane->getId()))
            return std::make_unique<AutomationCurveColourWatcher>(*curve);

    return std::make_unique<FixedColourWatcher>();
}

// Members are initialised in the order the class declares them. The watchers come before name and
// colour, which are read from them, and content is bound only after the watchers, which is why the
// make functions are given c.
Header::LaneHeader::LaneHeader(arrange::Lane& l, Content& c)
    : lane(l), proxy(arrange::makeEnablementProxy(&l, c.getPatch(), c.getCurves(),
                                                  c.getBody().getContext().subscriptions)),
      nameWatcher(makeNameWatcher(&l, c)), colourWatcher(makeColourWatcher(&l, c)), content(c),
      name(nameWatcher->getName()), colour(colourWatcher->getColour()),
      selected(c.getSelection().isSelected(&l)), closeButton(component::makeCloseButton())
{
    // The second argument keeps the child buttons clickable while presses elsewhere pass through
    // to the parent.
    setInterceptsMouseClicks(false, true);
    addAndMakeVisible(*closeButton);
    closeButton->addListener(this);

    // Without a proxy the lane has no on/off switch, and powerButton stays null.
    if (proxy != nullptr)
    {
        const auto& context = content.getBody().getContext();
        auto power = component::makeMappablePowerButton(proxy->getMappingTarget(), context.localMappings,
                                                        content.getShortcuts());
        // Set before the header starts listening, so showing the initial state does not count as a
        // user's toggle.
        power->setToggleState(proxy->isEnabled(), false);
        power->addListener(this);
        addAndMakeVisible(*power);
        powerButton = std::move(power);
        proxy->addListener(this);
    }

    nameWatcher->addListener(this);
    colourWatcher->addListener(this);
    content.getSelection().addListener(this);
    content.getShortcuts().addListener(this);
    updateTooltips();
}

Header::LaneHeader::~LaneHeader()
{
    // The selection and shortcuts outlive this header and would keep a dangling pointer. The
    // watchers, proxy and buttons are members, destroyed only after this body, so they are still
    // valid here.
    content.getShortcuts().removeListener(this);
    content.getSelection().removeListener(this);
    colourWatcher->removeListener(this);
    nameWatcher->removeListener(this);
    if (proxy != nullptr)
        proxy->removeListener(this);
    if (auto* power = getPowerButton())
        power->removeListener(this);
    closeButton->removeListener(this);
}

mivo::SvgToggleButton* Header::LaneHeader::getPowerButton() const noexcept
{
    // The button is stored as a plain Component; a null pointer casts to null, so callers need
    // just one check.
    return dynamic_cast<mivo::SvgToggleButton*>(powerButton.get());
}

void Header::LaneHeader::updateTooltips()
{
    auto& shortcuts = content.getShortcuts();
    if (auto* power = getPowerButton())
        power->setTooltip(keyboard::appendKeyDescription("Enable or disable this object", shortcuts,
                                                         "arrangement--toggle-power"));
    closeButton->setTooltip(keyboard::appendKeyDescription("Delete this lane", shortcuts, "edit--delete"));
}

void Header::LaneHeader::resized()
{
    if (powerButton != nullptr)
        powerButton->setBounds(8, 2, 15, 15);
    closeButton->setBounds(getWidth() - 22, 1, 20, 20);
}

void Header::LaneHeader::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    const int w = getWidth(), h = getHeight();

    g.fillAll(theme->getColour(selected ? 16 : 2));

    // Both points have y 0, so the gradient runs sideways across the strip, from the lane's colour
    // at x 0 to its hover shade at x 4.
    g.setGradientFill(juce::ColourGradient(colour, 0.0f, 0.0f, Theme::hoverShade(colour),
                                           (float)colourStripWidth, 0.0f, false));
    // Stops one pixel short, leaving the bottom row to the separator line drawn last.
    g.fillRect(0, 0, colourStripWidth, h - 1);
    g.setColour(theme->getColour(0));
    g.fillRect(colourStripWidth, 0, 1, h);

    g.setColour(juce::Colour(nameColour));
    g.setFont(FontHolder::getInstance()->getBoldFont().withHeight(15.0f));
    // The power button ends at x 23 (8 + 15), so the name starts 3 px after it; lanes without the
    // button keep the same indent.
    const auto text = getLocalBounds().withTrimmedLeft(26).withTrimmedRight(18).withHeight(nameRowHeight);
    g.drawText(name, text, juce::Justification::centredLeft, false);

    g.setColour(theme->getColour(0));
    g.fillRect(0, h - 1, w, 1);
}

// Sources are told apart by address, compared as Broadcaster pointers. The final branch stands for
// the shortcuts, so listening to a further broadcaster needs a branch of its own before it.
void Header::LaneHeader::broadcasterChanged(Broadcaster& source)
{
    if (&source == nameWatcher.get())
    {
        name = nameWatcher->getName();
        repaint(0, 0, getWidth(), nameRowHeight);
    }
    else if (&source == colourWatcher.get())
    {
        colour = colourWatcher->getColour();
        repaint(0, 0, colourStripWidth, getHeight() - 1);
    }
    else if (&source == static_cast<Broadcaster*>(&content.getSelection()))
    {
        // Every header hears each selection change, but only those whose own state flipped
        // repaint: moving the selection from one lane to another redraws two headers.
        const bool now = content.getSelection().isSelected(&lane);
        if (now != selected)
        {
            selected = now;
            repaint();
        }
    }
    else if (proxy != nullptr && &source == static_cast<Broadcaster*>(proxy.get()))
    {
        if (auto* power = getPowerButton())
            power->setToggleState(proxy->isEnabled(), false);
    }
    else
        updateTooltips();
}

void Header::LaneHeader::pushButtonClicked(mivo::PushButton*)
{
    // Deleting the lane deletes this header: leave the button's click first.
    postCommandMessage(0);
}

void Header::LaneHeader::handleCommandMessage(int)
{
    // Deletes this lane alone, whatever is selected. The header may be gone when the call returns,
    // so nothing that touches its members may follow.
    content.getOperations().deleteLanes({&lane});
}

void Header::LaneHeader::toggleStateChanged(mivo::ToggleButton*, bool on)
{
    if (proxy == nullptr)
        return;

    // When the proxy gives no action, nothing is performed and no undo step is made.
    if (auto action = proxy->makeSetEnabledAction(on))
        content.getBody().getContext().actions.performAction(action, false);
}
