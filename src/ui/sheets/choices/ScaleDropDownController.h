#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/properties/DropDownProperty.h"

#include <memory>

class ActionHandler;
class AttributeSubscriptions;
class RtStringAttr;
struct EnumRowContext;

namespace scale
{
class Scales;
}

/**
    A drop-down over a scale-name attribute that lists the document's scale
    library: a sub-menu "Custom" of the user scales (ids B to B + U - 1, B the
    number of built-in scales), a sub-menu "Built-In" of the built-in scales
    (ids 0 to B - 1), and, only while the stored name matches no scale, a
    separator and "(nonexistent)" (id -100), the row then framed in the warning
    colour.

    The stored name is matched with the user scales first, so a user scale
    shadows a built-in one of the same name. The attribute holds fewer bytes
    than a scale name may have: a name is matched, and stored, as its longest
    head of whole characters that fits, so a long name stays selectable.

    Choosing a scale whose name is already stored records nothing; any other
    choice is one undoable step, never melded. The attribute is watched through
    the editor's subscriptions and the library through its broadcaster; either
    makes the row read everything again. Message thread.
*/
class ScaleDropDownController : public DropDownProperty::Controller,
                                private AttributeRelay::Listener,
                                private Broadcaster::Listener
{
public:
    static constexpr int nonexistent = -100;

    /** Resolves the attribute now (std::bad_cast when it cannot be found). */
    ScaleDropDownController(scale::Scales& scales, std::shared_ptr<Accessor<RtStringAttr>> accessor,
                            ActionHandler& handler, AttributeSubscriptions& subscriptions);
    ~ScaleDropDownController() override;

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int itemId) override;
    bool isEnabled() override { return true; }
    bool isInvalid() override { return getSelectedItem() == nonexistent; }

private:
    void attributeChanged(PersistableAttribute&) override;
    void broadcasterChanged(Broadcaster&) override;

    /** The name as the attribute would hold it. */
    juce::String fitted(const juce::String& name) const;

    scale::Scales& scales;
    std::shared_ptr<Accessor<RtStringAttr>> accessor;
    RtStringAttr& attribute;
    ActionHandler& handler;
    AttributeRelay relay{*this};
};

namespace enumrows
{
/** "Scale" over the operator's "scale": a plain drop-down (not learnable) with the eye of the pin "Scale". */
std::unique_ptr<DropDownProperty> makeScaleProperty(const EnumRowContext& context, scale::Scales& scales);
} // namespace enumrows
