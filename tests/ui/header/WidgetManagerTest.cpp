/*
 * Tests how the widget manager creates widgets through registered factories, hands them their
 * services, places them and tracks them by id. The Toolbar fixture wires the factories and the
 * manager to fakes, and adds a probe widget that records the state it finds when attached is
 * called. Widgets belong to the caller through unique_ptr, while the manager only keeps track of
 * them, so several tests destroy widgets and managers in different orders and check what can still
 * be found.
 */
#include "HeaderFakes.h"
#include "ToolbarFakes.h"

#include "ui/header/HeaderWidgets.h"
#include "ui/header/ImagePanel.h"
#include "ui/header/WidgetFactories.h"
#include "ui/header/WidgetManager.h"

using namespace headertest;

namespace
{
/** A widget kind that takes every service and counts what it got. */
class ServiceProbe : public Widget, public UsesUICommandHandler, public UsesProcessCoreCallback, public ActionInvoker,
                     public UsesParameters
{
public:
    int attachedCalls = 0;
    bool hadServicesWhenAttached = false;
    void attached() override
    {
        ++attachedCalls;
        // Samples the state at the moment of the call, which proves the order. The 7 is the x
        // position used by the attaching test, so the flag stays false for widgets placed
        // elsewhere.
        hadServicesWhenAttached = getUICommandHandler() != nullptr && getX() == 7;
    }
};

std::unique_ptr<Widget> makeProbe()
{
    return std::make_unique<ServiceProbe>();
}

struct Toolbar : testsupport::GuiFixture
{
    Toolbar()
    {
        addHeaderWidgetFactories(factories, frames, audio, undo);
        // Type id 100 is not among the ids of the header factories, so the probe gets a type of
        // its own.
        factories.add(100, &makeProbe);
        manager.setServices(nullptr, &factories, &subscriptions, nullptr, nullptr, &commands, &core, &undo,
                            &actions, nullptr);
    }

    PerFrame frames;
    AudioState audio;
    FakeUndo undo;
    FakeCore core;
    RecordingCommands commands;
    RecordingActionHandler actions;
    // Declared before the factories and the manager, and so destroyed after them. Widgets made in
    // a test body go earlier still.
    UsesParameters::SubscriptionList subscriptions;
    WidgetFactories factories;
    WidgetManager manager;
};
} // namespace

TEST_F(Toolbar, TheEditorsNineTypeIdsAreRegistered)
{
    for (const auto id : {3, 5, 8, 9, 12, 13, 14, 24, 26})
    {
        auto widget = factories.create(id);
        EXPECT_NE(widget, nullptr) << id;
    }
    EXPECT_EQ(factories.create(4), nullptr);
    // The temporary widget lives until the end of the full statement, so the cast pointer is valid
    // for the comparison.
    EXPECT_NE(dynamic_cast<ScaledImagePanel*>(factories.create(24).get()), nullptr);
}

// The fixture has already registered type 3, so this later add is ignored and create(3) does not
// return a probe.
TEST_F(Toolbar, TheFirstRegistrationOfATypeIdStays)
{
    factories.add(3, &makeProbe);
    EXPECT_EQ(dynamic_cast<ServiceProbe*>(factories.create(3).get()), nullptr);
}

TEST_F(Toolbar, AutomaticIdsStartAt30001)
{
    EXPECT_EQ(manager.nextWidgetId(), 30001);
    EXPECT_EQ(manager.nextWidgetId(), 30002);
}

TEST_F(Toolbar, AnUnknownTypeIdCreatesNothingAndRegistersNothing)
{
    EXPECT_EQ(manager.createWidget(0, 77, 1001, {}, 0, 0, true), nullptr);
    EXPECT_EQ(manager.findWidget(1001), nullptr);
}

// The first of the indices {3, 9, 12} is kept apart from the further ones, and each of the three
// adds a subscription. Destroying the widget takes back both the subscriptions and the entry under
// its id.
TEST_F(Toolbar, AttachingHandsOverServicesThenPlacesThenCallsAttached)
{
    auto widget = manager.createWidget(0, 100, 1500, {3, 9, 12}, 7, 8, true);
    auto* probe = dynamic_cast<ServiceProbe*>(widget.get());
    ASSERT_NE(probe, nullptr);

    EXPECT_EQ(probe->getId(), 1500);
    EXPECT_EQ(probe->getManager(), &manager);
    EXPECT_EQ(probe->getUICommandHandler(), &commands);
    EXPECT_EQ(probe->getProcessCoreCallback(), &core);
    EXPECT_EQ(probe->getActionHandler(), &actions);
    EXPECT_EQ(probe->getPosition(), juce::Point<int>(7, 8));
    EXPECT_EQ(probe->attachedCalls, 1);
    EXPECT_TRUE(probe->hadServicesWhenAttached);
    EXPECT_EQ(probe->getFirstIndex(), 3);
    EXPECT_EQ(probe->getFurtherIndices(), (std::vector<int>{9, 12}));
    EXPECT_EQ(subscriptions.size(), 3u);
    EXPECT_FALSE(probe->isVisible()) << "without a parent the visibility is left alone";

    widget.reset();
    EXPECT_TRUE(subscriptions.empty());
    EXPECT_EQ(manager.findWidget(1500), nullptr);
}

TEST_F(Toolbar, AParentByIdOrComponentTakesTheWidgetWithTheAskedVisibility)
{
    juce::Component holder;
    auto panel = manager.createWidget(&holder, 24, 2000, {}, 0, 0, true);
    // The parent is given by id here, which works because the panel was registered under 2000 when
    // it was created.
    auto hidden = manager.createWidget(2000, 100, 2001, {}, 0, 0, false);
    EXPECT_EQ(panel->getParentComponent(), &holder);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(hidden->getParentComponent(), panel.get());
    EXPECT_FALSE(hidden->isVisible());
    // The child goes before its panel; a JUCE parent does not own its children.
    hidden.reset();
}

// The meter of type 9 is made by a header factory, which was given the frames, audio state and
// undo handler. The core reaches it separately, through the manager's services.
TEST_F(Toolbar, BoundServicesAndInjectedOnesAreIndependent)
{
    auto meter = manager.createWidget(0, 9, 1100, {}, 0, 0, true);
    auto* user = dynamic_cast<UsesProcessCoreCallback*>(meter.get());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getProcessCoreCallback(), &core);
}

// The first widget keeps the id. The second one works but is not found by it, and its destruction
// must not remove the entry that belongs to the first.
TEST_F(Toolbar, ASecondWidgetUnderATakenIdLeavesTheFirstFoundEvenWhenItGoes)
{
    auto first = manager.createWidget(0, 100, 1001, {}, 0, 0, true);
    auto second = manager.createWidget(0, 100, 1001, {}, 5, 6, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPosition(), juce::Point<int>(5, 6)) << "still placed and attached";
    EXPECT_EQ(manager.findWidget(1001), first.get());

    second.reset();
    EXPECT_EQ(manager.findWidget(1001), first.get());

    first.reset();
    EXPECT_EQ(manager.findWidget(1001), nullptr);
}

TEST_F(Toolbar, WidgetsMayOutliveTheirManager)
{
    std::unique_ptr<Widget> kept;
    {
        WidgetManager shortLived;
        shortLived.setServices(nullptr, &factories, &subscriptions, nullptr, nullptr, &commands, &core, &undo,
                               &actions, nullptr);
        kept = shortLived.createWidget(0, 100, 1001, {}, 0, 0, true);
        auto duplicate = shortLived.createWidget(0, 100, 1001, {}, 0, 0, true);
        // After the swap, kept holds the widget that came second under the id, and the reset
        // destroys the registered first one. The manager must therefore also clear its pointer in
        // a widget that it cannot find by id.
        kept.swap(duplicate);
        duplicate.reset();
    }
    EXPECT_EQ(kept->getManager(), nullptr);
    kept.reset();
}

// A juce::Image shares its pixels when it is copied, so a plain copy would turn blue along with
// the original. The panel still showing red proves that the pixels were duplicated.
TEST(ImagePanel, ShowsAPrivateCopyOfTheImageItWasGiven)
{
    const testsupport::MessageLoop loop;
    ImagePanel panel;
    panel.setSize(4, 4);
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    image.setPixelAt(1, 1, juce::Colours::red);
    panel.setImage(image);
    image.setPixelAt(1, 1, juce::Colours::blue);
    EXPECT_EQ(panel.getImage().getPixelAt(1, 1), juce::Colours::red);
    // Both flags start with the opposite of the expected values, so the check fails if the call
    // leaves either of them alone.
    bool self = true, children = false;
    panel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}
