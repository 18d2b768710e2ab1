/*
 * Puts one on/off switch in front of two kinds of lane target: an operator's "enabled" attribute
 * and a curve's enabled flag. The lane's type picks one of two local classes, and both find their
 * target again by id whenever the state is read. Changes are handed out as undoable actions rather
 * than applied here. Notifications from either target end in the proxy's own broadcast, so a view
 * needs to listen to the proxy alone.
 */
#include "arrangement/EnablementProxy.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/CurveActions.h"
#include "arrangement/CurveSinkProvider.h"
#include "arrangement/Lane.h"
#include "foundation/notification/AsyncObserver.h"
#include "mappings/base/TargetTags.h"
#include "patch/Patch.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/SyncNotifier.h"

namespace arrange
{

std::unique_ptr<EnablementProxy> makeEnablementProxy(Lane* lane, Patch& patch, AutomationCurves& curves,
                                                     AttributeSubscriptions& subscriptions)
{
    using Accessor = OperatorAttributeAccessorFactory::TypedAccessor<AttrBool>;

    class ForSequencer : public EnablementProxy, public AttributeRelay::Listener
    {
    public:
        ForSequencer(Patch& p, int id, AttributeSubscriptions& subscriptions)
            : operatorId(id), accessor(std::make_shared<Accessor>(p, id, "enabled"))
        {
            // The flag may change on the audio thread; an attribute that says so is watched
            // through the editor's subscriptions, one that changes on this thread only directly.
            if (auto* attribute = find())
            {
                if (attribute->findNotifier<AsyncNotifier>() != nullptr)
                    relay.addAsync(*attribute, subscriptions);
                else if (attribute->findNotifier<SyncNotifier>() != nullptr)
                    relay.add(*attribute);
            }
        }

        bool isEnabled() const override
        {
            const auto* attribute = find();
            return attribute != nullptr && attribute->getValue();
        }

        std::shared_ptr<AbstractAction> makeSetEnabledAction(bool enabled) override
        {
            // The present state is read when the action is made, so make it before changing the
            // switch.
            return attribute::SetValueAction<AttrBool>::make(isEnabled(), enabled, accessor);
        }

        controller::Tag getMappingTarget() const override
        {
            return controller::makeAttributeSinkTag("module-" + juce::String(operatorId), "enabled");
        }

        void attributeChanged(PersistableAttribute&) override { broadcast(); }

    private:
        // An attribute of another type shows up as bad_cast and is turned into null, which leaves
        // callers a single failure to test for.
        AttrBool* find() const
        {
            try
            {
                return accessor->get();
            }
            catch (const std::bad_cast&)
            {
                return nullptr;
            }
        }

        const int operatorId;
        const std::shared_ptr<Accessor> accessor;
        // Declared last so that it is destroyed first, while the accessor still exists.
        AttributeRelay relay{*this};
    };

    // Observes the curve for changes of the flag and the collection's disposer for the curve's
    // end. The observed pointer is kept apart from the id: reads go through the id, and the
    // pointer serves only to register and unregister.
    class ForAutomation : public EnablementProxy,
                          public zu::AsyncObserver,
                          public AutomationCurves::CurveDisposer::Listener
    {
    public:
        ForAutomation(AutomationCurves& c, int id) : curves(c), curveId(id), watched(c.find(id))
        {
            curves.getDisposer().addListener(this);
            if (watched != nullptr)
                watched->addObserver(this);
        }

        ~ForAutomation() override
        {
            // Null if there was no curve to observe or it has been disposed of since; otherwise
            // the curve must not keep a pointer to this dying observer.
            if (watched != nullptr)
                watched->removeObserver(this);
            curves.getDisposer().removeListener(this);
        }

        bool isEnabled() const override
        {
            const auto* curve = curves.find(curveId);
            return curve != nullptr && curve->isEnabled();
        }

        std::shared_ptr<AbstractAction> makeSetEnabledAction(bool enabled) override
        {
            // Carries the id rather than the curve, so the action does not depend on this proxy
            // staying alive.
            return makeCurveEnablementAction(curves, curveId, enabled);
        }

        controller::Tag getMappingTarget() const override
        {
            if (auto* curve = curves.find(curveId))
                return makeCurveSinkTag(*curve, "enabled");

            // The tag names the curve's provider by id alone, so it needs no live curve.
            controller::Tag tag;
            tag.setString("OwnerId", CurveSinkProvider::ownerIdFor(curveId));
            tag.setString("Attribute", "enabled");
            return tag;
        }

        void asyncSubjectChanged(zu::AsyncSubject&) override { broadcast(); }

        void disposing(Curve* curve) override
        {
            // The disposer reports other curves of the collection too, and those must not end the
            // observation of this one.
            if (curve != watched)
                return;

            watched->removeObserver(this);
            // Cleared while the curve still exists, so that the destructor does not touch it after
            // it has gone.
            watched = nullptr;
        }

    private:
        AutomationCurves& curves;
        const int curveId;
        Curve* watched;
    };

    if (lane == nullptr)
        return nullptr;

    // The lane is needed only during this call: its id is copied into the proxy, and a later
    // change of the lane does not reach it.
    switch (lane->getType())
    {
    case Lane::sequencerLane:
        return std::make_unique<ForSequencer>(patch, lane->getId(), subscriptions);
    case Lane::automationLane:
        return std::make_unique<ForAutomation>(curves, lane->getId());
    default:
        return nullptr;
    }
}

} // namespace arrange
