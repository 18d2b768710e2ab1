#pragma once

#include "foundation/notification/SignalReceiver.h"
#include "mappings/base/Tag.h"
#include "patch/Patch.h"
#include "patch/operators/AccessOpAsType.h"
#include "patch/operators/Operator.h"
#include "patch/operators/SubComponentFactory.h"
#include "ui/pages/panel/PanelServices.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <stdexcept>

class AbstractAction;

namespace panel
{

/**
    What every panel controller shares: the widget it owns (deleted after the
    controller's own members, so a derived destructor still reaches it), the
    operator and the editor's services, the operator's signal-receiver
    accessor, and the ways an edit reaches the undo history.

    An operator that has left the patch (the holder has not yet dropped its
    controller) takes no edit: every commit and live store asks first and does
    nothing then, and an accessor that no longer resolves is caught, so a
    gesture never throws. Message thread.
*/
class ControllerBase : public SubComponentController
{
public:
    juce::Component* getComponent() override { return widget.get(); }

protected:
    using SignalAccessor = patch::AccessOpAsType<signals::SignalReceiver>;
    template <typename T>
    using TypedAccessor = OperatorAttributeAccessorFactory::TypedAccessor<T>;

    ControllerBase(const PanelServices& services, Operator& op);

    /** Takes the widget; the controller owns it from now on. */
    template <typename W>
    W* own(std::unique_ptr<W> made)
    {
        auto* raw = made.get();
        widget = std::move(made);
        return raw;
    }

    /** The mapping target of the operator's "value": what the mappable widgets are made with. */
    controller::Tag valueTarget() const;

    /** True while the patch still holds this operator under its id. */
    bool isInPatch() const;

    /** A new accessor of the operator's attribute, resolved on every use. */
    template <typename T>
    std::shared_ptr<TypedAccessor<T>> accessor(const juce::String& name) const
    {
        return std::make_shared<TypedAccessor<T>>(services.patch, operatorId, name);
    }

    /** The edit wrapped so that performing and undoing it signal the operator. */
    std::shared_ptr<AbstractAction> signalling(std::shared_ptr<AbstractAction> edit) const;

    enum class Signalling
    {
        on,
        off
    };

    /** Performs the edit (wrapped to signal the operator unless told otherwise) with the meld flag;
        nothing when the operator left the patch. */
    void commit(std::shared_ptr<AbstractAction> edit, bool meld, Signalling mode = Signalling::on);
    /** As commit, for an edit whose making already reads the attribute (it is not made when the operator
        left the patch). */
    void commit(const std::function<std::shared_ptr<AbstractAction>()>& make, bool meld,
                Signalling mode = Signalling::on);
    /** Records the signalling edit whose effect is in place; nothing when the operator left the patch. */
    void record(std::shared_ptr<AbstractAction> edit, bool meld);
    /** Tells the operator its value changed; nothing when it left the patch or receives no signals. */
    void signal();

    /** The operator's attribute of the name and kind; every operator of a kind has the ones its control
        reads, so a missing one is a programming error (std::logic_error). */
    template <typename T>
    T& find(const juce::String& name) const
    {
        auto* found = dynamic_cast<T*>(op.findPersistable(name));
        if (found == nullptr)
            throw std::logic_error("panel control: no attribute " + name.toStdString());
        return *found;
    }

    const PanelServices services;
    Operator& op;
    const int operatorId;
    std::shared_ptr<SignalAccessor> receiver;

private:
    std::unique_ptr<juce::Component> widget;
};

/** The rectangle inset by half the line on every side, never of negative size. */
juce::Rectangle<float> insetFrame(juce::Rectangle<float> bounds, float lineWidth);

/** A corner radius no larger than half the smaller side. */
float cappedRadius(float radius, juce::Rectangle<float> bounds);

} // namespace panel
