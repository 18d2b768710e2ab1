#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/PropertyEditor.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <memory>
#include <set>

class ActionHandler;
class CnAttrInt;
class OptionalPinCategories;
class Patch;
class PinsConfig;

namespace mivo
{
class SvgToggleButton;
}

/**
    The rows that change an operator's pins from its sheet. None of them may
    leave a cable without its pin: a count cannot go below the last pin that
    carries a cable, a pin's type is locked while a cable ends on it, and an
    optional category stays as it is while any of its pins is cabled. Every
    edit addresses the attribute through its accessor, so undo reaches a module
    that was deleted and restored. Message thread.
*/
namespace pinrows
{
/** 0 when the counted pins are inlets, 1 when they are outlets. */
enum Direction
{
    inlets = 0,
    outlets = 1
};

/**
    The smallest count that keeps every cabled pin of the direction: the
    attribute's own minimum, raised to (pin − first counted + 1) for each cabled
    pin that is not excluded.
*/
int minimumPinCount(const Patch& patch, int operatorId, int direction, const std::set<int>& excluded,
                    int firstCounted, int attributeMinimum);

/** Whether a cable ends on the pin (inlet) or starts from it (outlet). */
bool isPinCabled(const Patch& patch, int operatorId, int direction, int pin);
} // namespace pinrows

/**
    What the two pin-count spinners share: a cabled pin holds the count up to
    it (pins in `excluded` aside, counted from `firstCounted`), edits meld
    within 500 ms, and the row is told when the count or the patch's cables
    change. Does nothing once its module has left the patch.
*/
class PinCountController : public SpinnerProperty::Controller,
                           private AttributeRelay::Listener,
                           private Broadcaster::Listener
{
public:
    ~PinCountController() override;

    void setValue(double n) override;
    double getValue() override { return count(); }
    double getMinimum() override;
    double getMaximum() override { return maximumCount(); }

protected:
    PinCountController(ActionHandler& handler, Patch& patch, int operatorId, int direction,
                       std::set<int> excluded, int firstCounted, PersistableAttribute& watched);

private:
    virtual int count() const = 0;
    virtual int minimumCount() const = 0;
    virtual int maximumCount() const = 0;
    virtual bool reachable() const = 0;
    virtual std::shared_ptr<AbstractAction> makeAction(int newCount) const = 0;

    void attributeChanged(PersistableAttribute&) override;
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    ActionHandler& handler;
    Patch& patch;
    const int operatorId;
    const int direction;
    const std::set<int> excluded;
    const int firstCounted;
    AttributeRelay relay{*this};
};

/** A spinner over the number of pins of a PinsConfig. */
class NumPinsController : public PinCountController
{
public:
    NumPinsController(ActionHandler& handler, Patch& patch, int operatorId, int direction,
                      std::set<int> excluded, int firstCounted,
                      std::shared_ptr<Accessor<PinsConfig>> accessor);

private:
    int count() const override;
    int minimumCount() const override;
    int maximumCount() const override;
    bool reachable() const override;
    std::shared_ptr<AbstractAction> makeAction(int newCount) const override;

    std::shared_ptr<Accessor<PinsConfig>> accessor;
    PinsConfig& attribute;
};

/** As NumPinsController over a plain CnAttrInt count. */
class NumPinsSpinnerController : public PinCountController
{
public:
    NumPinsSpinnerController(ActionHandler& handler, Patch& patch, int operatorId, int direction,
                             std::set<int> excluded, int firstCounted,
                             std::shared_ptr<Accessor<CnAttrInt>> accessor);

private:
    int count() const override;
    int minimumCount() const override;
    int maximumCount() const override;
    bool reachable() const override;
    std::shared_ptr<AbstractAction> makeAction(int newCount) const override;

    std::shared_ptr<Accessor<CnAttrInt>> accessor;
    CnAttrInt& attribute;
};

/**
    The base of a drop-down over one property of one pin: enabled exactly while
    no cable is on the pin, re-checked at every change of the patch.
    Subclasses give the items, the selection and the commit.
*/
class PinTypeController : public DropDownProperty::Controller,
                          protected AttributeRelay::Listener,
                          private Broadcaster::Listener
{
public:
    enum class Property
    {
        type,
        active
    };

    PinTypeController(Patch& patch, int operatorId, int direction, int pin);
    ~PinTypeController() override;

    bool isEnabled() override { return enabled; }

protected:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    AttributeRelay relay{*this};
    Patch& patch;
    const int operatorId;
    const int direction;
    const int pin;

private:
    void broadcasterChanged(Broadcaster&) override;

    bool enabled;
};

/** The name of one pin of a PinsConfig; each changed name is one undo step of its own. */
class PinNameController : public TextProperty::Controller, private AttributeRelay::Listener
{
public:
    PinNameController(ActionHandler& handler, int pin, std::shared_ptr<Accessor<PinsConfig>> accessor);

    juce::String getValue() const override;
    void setValue(const juce::String& text) override;

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    ActionHandler& handler;
    AttributeRelay relay{*this};
    const int pin;
    std::shared_ptr<Accessor<PinsConfig>> accessor;
    PinsConfig& attribute;
};

/**
    The eye that shows or hides one optional pin category of an operator; it
    is enabled only while the operator declares the category and none of its
    pins carries a cable. Each toggle is one undo step.
*/
class ShowPropertyPinComp : public juce::Component,
                            private AttributeRelay::Listener,
                            private Broadcaster::Listener,
                            private mivo::ToggleButton::Listener
{
public:
    ShowPropertyPinComp(ActionHandler& handler, Patch& patch, int operatorId, const juce::String& category);
    ~ShowPropertyPinComp() override;

    mivo::ToggleButton& getToggle() const noexcept;
    void resized() override;

private:
    void attributeChanged(PersistableAttribute&) override;
    void broadcasterChanged(Broadcaster&) override;
    void toggleStateChanged(mivo::ToggleButton*, bool on) override;
    bool isUnlocked() const;

    ActionHandler& handler;
    Patch& patch;
    const int operatorId;
    const juce::String category;
    std::shared_ptr<Accessor<OptionalPinCategories>> accessor;
    OptionalPinCategories& categories;
    AttributeRelay relay{*this};
    std::unique_ptr<mivo::SvgToggleButton> toggle;
};

/** A row whose editor is the eye of one category, a 22 by 22 square ending at x 130. */
class PinProperty : public PropertyEditor
{
public:
    PinProperty(const juce::String& label, std::unique_ptr<ShowPropertyPinComp> component);
    void resized() override;
};

/** The eye of the category on the operator, for a row of its own or as an extra component of a row. */
std::unique_ptr<ShowPropertyPinComp> makeShowPropertyPinComp(ActionHandler& handler, Patch& patch,
                                                             int operatorId, const juce::String& category);

/** A row labelled `label` (label flags 1) that shows or hides the category. */
std::unique_ptr<PinProperty> makePinProperty(ActionHandler& handler, Patch& patch, int operatorId,
                                             const juce::String& label, const juce::String& category);
