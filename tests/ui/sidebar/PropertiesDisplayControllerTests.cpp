/*
 * Checks how the sidebar's controller picks the provider whose sheet it shows. A source names the
 * current provider and broadcasts when that changes; the controller then asks the provider for a
 * sheet, which adds its groups to the display, and sets the title. Locking holds on to the present
 * sheet, hiding deletes it, and a disposed provider takes its sheet away even when locked. Open
 * groups and the scroll position live with the provider, so they survive the deletion of a sheet.
 */
#include "support/PatchRig.h"
#include "support/RecordingEditor.h"
#include "support/WindowFixture.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "ui/sidebar/ModulePropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesSource.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <gmock/gmock.h>

namespace
{

/** A provider whose sheet has two groups of twenty rows and remembers its state in its own settings. */
class Provider : public PropertiesProvider
{
public:
    // Only General is open by default, so the tests can tell a remembered open Details group from
    // the initial state.
    explicit Provider(juce::String t) : title(std::move(t)) { settings.addDefaultOpenGroup("General"); }
    // Announced from this destructor body, while title and settings still exist for listeners to
    // use. A test also calls notifyDisposed() by hand, so a second call has to be harmless.
    ~Provider() override { notifyDisposed(); }

    juce::String getPropertiesTitle() override { return title; }
    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override;

    juce::String title;
    PropertiesSettings settings;
    // Lets a test tell a rebuilt sheet from one that was kept.
    int sheetsMade = 0;
};

class Sheet : public Properties
{
public:
    Sheet(PropertiesDisplay& d, EditorBase& e, Provider& p) : Properties(d, e), provider(p) {}

    // Makes the rows General0 to General19 and Details0 to Details19, enough to scroll in the
    // fixture's display of height 300.
    void showProperties() override
    {
        for (auto name : {"General", "Details"})
        {
            auto* group = addGroup(name);
            for (int i = 0; i < 20; ++i)
                group->addProperty(std::make_unique<PropertyEditor>(juce::String(name) + juce::String(i), 1,
                                                                    nullptr, 100, 23));
        }
    }

    // Hands out the provider's settings and not the sheet's own, so the state outlives this sheet.
    PropertiesSettings& getUiState() override { return provider.settings; }

private:
    // A plain reference: the sheet must be gone before its provider is.
    Provider& provider;
};

// Defined down here because it needs the complete Sheet, which in turn uses the members of
// Provider.
std::unique_ptr<Properties> Provider::createProperties(PropertiesDisplay& display, EditorBase& editor)
{
    ++sheetsMade;
    return std::make_unique<Sheet>(display, editor, *this);
}

/** A page's source that points wherever the test says. */
struct Source : PropertiesSource
{
    explicit Source(const juce::String& name) : PropertiesSource(name) {}
    std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }
    // Stores the provider before broadcasting, because listeners answer by calling getProvider().
    // It broadcasts even when the provider is unchanged, which the test for needless rebuilds
    // depends on.
    void point(std::shared_ptr<PropertiesProvider> p)
    {
        provider = std::move(p);
        broadcast();
    }
    std::shared_ptr<PropertiesProvider> provider;
};

// The controller is declared last and therefore destroyed first, while the display, title bar,
// editor, UI state and page it was given still exist. A source local to a test dies even earlier
// and has to be detached by that test.
class Sidebar : public testsupport::GuiFixture, public testsupport::PatchRig
{
protected:
    Sidebar() { display.setSize(260, 300); }

    juce::String title() { return titleBar.getLabel().getTitle(); }

    testsupport::RecordingEditor editor;
    Dictionary layout;
    ui::OpenModule open{*patch, *inspected};
    ui::UiState uiState{layout, open};
    PropertiesDisplay display;
    TitleComp titleBar;
    Source page{"graph"};
    std::shared_ptr<Provider> firstShare = std::make_shared<Provider>("First");
    std::shared_ptr<Provider> secondShare = std::make_shared<Provider>("Second");
    // Shorthand for the shared providers, valid because the two shares hold them for the whole
    // test.
    Provider& first = *firstShare;
    Provider& second = *secondShare;
    std::unique_ptr<PropertiesDisplayController> controller =
        std::make_unique<PropertiesDisplayController>(display, titleBar, editor, uiState);
};

} // namespace

TEST_F(Sidebar, SelectingTheSameProviderAgainDoesNotRebuildAndAnotherOneReplacesTheSheet)
{
    controller->setSource(&page);
    page.point(firstShare);
    EXPECT_EQ(title(), "First");
    EXPECT_EQ(first.sheetsMade, 1);
    EXPECT_EQ(display.getNumGroups(), 2);

    page.point(firstShare);
    // The second broadcast names the same provider, so the sheet is kept and the count stays at 1.
    EXPECT_EQ(first.sheetsMade, 1);

    page.point(secondShare);
    EXPECT_EQ(title(), "Second");
    EXPECT_EQ(controller->getProvider(), &second);
}

TEST_F(Sidebar, EachProviderKeepsItsOpenGroupsAndScrollPosition)
{
    controller->setSource(&page);
    page.point(firstShare);
    EXPECT_TRUE(display.findGroup("General")->isOpen());
    EXPECT_FALSE(display.findGroup("Details")->isOpen());

    display.findGroup("Details")->setOpen(true, true);
    display.setScrollPosition(150);
    page.point(secondShare);
    // The second provider has settings of its own, so the 150 of the first must not carry over.
    EXPECT_EQ(display.getScrollPosition(), 0);
    page.point(firstShare);

    EXPECT_TRUE(display.findGroup("Details")->isOpen());
    EXPECT_EQ(display.getScrollPosition(), 150);
    EXPECT_EQ(first.settings.getScrollPosition(), 150);
}

// The lock blocks replacement, not filling: the second provider appears only once the sheet has
// been cleared. Unlocking catches up with the source by itself, without another broadcast.
TEST_F(Sidebar, ALockedSidebarKeepsItsSheetFillsAnEmptyOneAndUnlockingJumpsToTheCurrentProvider)
{
    controller->setSource(&page);
    page.point(firstShare);
    controller->setLocked(true);

    page.point(secondShare);
    EXPECT_EQ(controller->getProvider(), &first);

    // Empties the sidebar but leaves the source alone, so the refresh finds the second provider
    // there.
    controller->clearSheet();
    controller->refresh();
    EXPECT_EQ(controller->getProvider(), &second) << "a locked sidebar fills an empty sheet";

    page.point(firstShare);
    EXPECT_EQ(controller->getProvider(), &second);
    controller->setLocked(false);
    EXPECT_EQ(controller->getProvider(), &first);
}

TEST_F(Sidebar, HidingDeletesTheSheetAndShowingRebuildsItFromTheSource)
{
    controller->setSource(&page);
    page.point(firstShare);
    uiState.setPropertiesVisible(false);
    EXPECT_EQ(controller->getSheet(), nullptr);
    EXPECT_EQ(display.getNumGroups(), 0);

    // While hidden, a change of provider builds no sheet. Showing again asks the source afresh and
    // gets the second provider, not the one last shown.
    page.point(secondShare);
    EXPECT_EQ(controller->getSheet(), nullptr);
    uiState.setPropertiesVisible(true);
    EXPECT_EQ(controller->getProvider(), &second);
    EXPECT_NE(controller->getSheet(), nullptr);

    controller->setShown(false);
    EXPECT_EQ(controller->getSheet(), nullptr);
}

TEST_F(Sidebar, ASourceWithoutProviderEmptiesTheSidebarAndItsTitle)
{
    Source empty("mixer");
    controller->setSource(&page);
    page.point(firstShare);
    controller->setSource(&empty);
    EXPECT_EQ(title(), "");
    EXPECT_EQ(display.getNumGroups(), 0);
    EXPECT_EQ(controller->getSourceName(), "mixer");

    // Also detaches the controller from the local source, which is destroyed before the fixture's
    // controller.
    controller->setSource(nullptr);
    EXPECT_EQ(controller->getSourceName(), "");
}

// A listener that removes itself during the notice must not make the loop skip its neighbour. With
// a, b, c in a list, removing a at index 0 moves b there, and a plain index loop would go on to c.
TEST_F(Sidebar, AListenerRemovedInsideProviderDisposedDisturbsNoOtherListener)
{
    struct Listener : PropertiesProvider::DisposalListener
    {
        void providerDisposed(PropertiesProvider* p) override
        {
            ++calls;
            if (other != nullptr)
                p->removeDisposalListener(other);
        }
        Listener* other = nullptr;
        int calls = 0;
    };
    auto provider = std::make_shared<Provider>("Gone");
    Listener a, b, c;
    a.other = &a; // removes itself
    provider->addDisposalListener(&a);
    provider->addDisposalListener(&b);
    provider->addDisposalListener(&c);
    // Drops the last reference, so the provider's destructor sends the notice.
    provider.reset();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(c.calls, 1);
}

TEST_F(Sidebar, DeletingTheShownOperatorEmptiesALockedSidebarWhichTheNextSelectionFills)
{
    SheetLookup sheets; // no sheets: the titles alone
    ModulePropertiesSource modules(*patch, *inspected, sheets);
    EXPECT_EQ(modules.getName(), "module");
    controller->setSource(&modules);
    auto* shown = add(7);
    auto* next = add(8);
    inspect(shown);
    EXPECT_EQ(modules.getOperator(), shown);
    // Compares addresses only, so the source has to hand out the same provider on each call.
    EXPECT_EQ(controller->getProvider(), modules.getProvider().get());
    controller->setLocked(true);

    // Removing the operator ends its provider, and the lock does not protect a sheet without one.
    // The sidebar is then empty, so the next selection may fill it despite the lock.
    remove(shown);
    EXPECT_EQ(controller->getProvider(), nullptr);
    EXPECT_EQ(title(), "");

    inspect(next);
    EXPECT_EQ(modules.getOperator(), next);
    EXPECT_EQ(controller->getProvider(), modules.getProvider().get());

    // The source is this test's own and goes before the fixture's controller.
    controller->setSource(nullptr);
}

TEST_F(Sidebar, RowsOfADisposedProviderCommitNothingWhileTheyGo)
{
    // Imitates an editor that commits its text when destroyed unless dropPendingInput() was called
    // before. The flag is a reference because it is read after the row is gone.
    struct Committing : PropertyEditor
    {
        Committing(bool& c) : PropertyEditor("row", 1, nullptr, 10, 10), committed(c) {}
        ~Committing() override
        {
            if (!dropped)
                committed = true;
        }
        void dropPendingInput() override { dropped = true; }
        bool dropped = false;
        bool& committed;
    };
    bool committed = false;
    auto provider = std::make_shared<Provider>("Gone");
    controller->setSource(&page);
    page.point(provider);
    display.addRow(std::make_unique<Committing>(committed));
    page.provider = nullptr; // the page stops pointing at it as it goes, without telling yet

    // The controller must tell the rows to drop their input before it deletes them; in the other
    // order the row's destructor would set committed.
    provider->notifyDisposed();
    EXPECT_FALSE(committed);
    EXPECT_EQ(controller->getSheet(), nullptr);
}

// a is added twice, yet after one removal just b and c are left. The name "graph" then leads to c,
// and an unknown name gives null.
TEST(PropertiesSources, TheListFindsTheFirstSourceOfAName)
{
    Source a("graph"), b("panel"), c("graph");
    PropertiesSourceList list;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    list.add(&a);
    EXPECT_EQ(list.findByName("graph"), &a);
    list.remove(&a);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.findByName("graph"), &c);
    EXPECT_EQ(list.findByName("timeline"), nullptr);
}
