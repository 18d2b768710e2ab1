/*
 * Opens a PresetManagerComponent over the rig's library and gives tests the means to drive it as a
 * user would: choosing folders, pressing keys and buttons, answering alerts. The host, close
 * callback and listener are recorders that note their calls as strings to compare. Much of the
 * manager's work arrives through a background search and posted messages, so the helpers that
 * start such work also wait for it. A test calls open first, since the other accessors reach into
 * the current manager.
 */
#pragma once

#include "BrowserRig.h"

#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include "foundation/settings/Shortcuts.h"
#include "library/FindPresets.h"
#include "library/RecentPresets.h"
#include "ui/browsers/FoundPresetsList.h"
#include "ui/browsers/ListWrapper.h"
#include "ui/browsers/Lists.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/browsers/PresetTreeView.h"
#include "ui/browsers/PresetTreeViewItem.h"

#include <cstdlib>
#include <memory>

/** HOME pointed at a folder of the test for its life, so that the trash is the test's own. */
class ScopedHome
{
public:
    // The former value is read before the body replaces it, so the destructor can put it back.
    explicit ScopedHome(const juce::File& home) : old(juce::SystemStats::getEnvironmentVariable("HOME", {}))
    {
        // The 1 makes setenv replace a value that is already set. The change holds for the whole
        // process, not just this object's scope.
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv("HOME", old.toRawUTF8(), 1); }

private:
    juce::String old;
};

// Notes the manager's requests in one list, so their order shows: "path" or "path +recent" for a
// load, "recent path" for a preset added to the recent ones.
struct RecordingHost : PresetManagerComponent::Host
{
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    juce::Component& getMainComponent() override { return main; }
    void requestLoadPreset(const juce::String& path, bool addToRecent) override
    {
        loads.add(path + (addToRecent ? " +recent" : ""));
    }
    void addRecentPreset(const juce::String& path) override { loads.add("recent " + path); }

    void bind(const juce::String& id, const juce::KeyPress& key)
    {
        // The group is made on first use, with -1 standing for none yet, so several bindings share
        // one group.
        if (group < 0)
            group = shortcuts.addGroup("Test");
        shortcuts.addCommand(id, id, {key}, group, 0);
    }

    keyboard::Shortcuts shortcuts;
    juce::Component main;
    juce::StringArray loads;
    int group = -1;
};

/** What the close callback and the listener heard, in order. */
struct Closings
{
    juce::StringArray heard;
};

// The manager owns the callback and destroys it, so the record is kept outside in a Closings that
// the test can still read.
struct RecordingCloseCallback : PresetManagerComponent::CloseCallback
{
    explicit RecordingCloseCallback(Closings& c) : closings(c) {}
    void closed(bool accepted) override { closings.heard.add(accepted ? "callback ok" : "callback cancel"); }
    Closings& closings;
};

// Writes to the same Closings as the callback, which is what makes the order of the two visible.
struct RecordingListener : PresetManagerComponent::Listener
{
    explicit RecordingListener(Closings& c) : closings(c) {}
    void presetManagerClosed(PresetManagerComponent&, bool accepted) override
    {
        closings.heard.add(accepted ? "listener ok" : "listener cancel");
    }
    Closings& closings;
};

inline juce::AlertWindow* currentAlert()
{
    // Null both when nothing is modal and when the modal component is something other than an
    // alert.
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

/** The alert's message: its description is the title, ". " and the message. */
inline juce::String messageOf(juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf("Tavrelion. ", false, false);
}

inline const juce::StringArray& acceptedClosing()
{
    // The callback is expected before the listener, each exactly once.
    static const juce::StringArray heard{"callback ok", "listener ok"};
    return heard;
}

inline const juce::StringArray& cancelledClosing()
{
    static const juce::StringArray heard{"callback cancel", "listener cancel"};
    return heard;
}

/** A manager over the rig's library, shown on the desktop, with settings in memory. */
class ManagerFixture : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // Most tests look at the list view; the grid's tests choose it.
        settings.setValue("PresetBrowserMode", 1);
        rig.addPreset("Alpha.xml", "Alpha", "Ann");
        rig.addPreset("Drums/Kick.xml", "Kick", "Bo", "bass drum");
        rig.addPreset("Drums/Snare.xml", "Snare", "Cy");
        rig.addPreset("Drums/Deep/Tom.xml", "Tom");
    }

    void TearDown() override
    {
        // Closes what a test left open before the manager goes. Leaving the modal state takes
        // effect through messages, so each round waits until that component is no longer the
        // current one, then looks for another below it.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState(0);
            loop.runUntil([modal] { return juce::Component::getCurrentlyModalComponent() != modal; }, 2000);
        }
        manager.reset();
    }

    PresetManagerComponent& open(int mode, const juce::String& currentLocation = {},
                                 juce::PropertySet* settingsToUse = nullptr)
    {
        // The former manager is destroyed first, since it leaves its favourites in the settings
        // that the next one is given.
        manager.reset();
        manager = std::make_unique<PresetManagerComponent>(
            host, mode, rig.document, rig.reader, rig.service, rig.factory, rig.files, currentLocation,
            settingsToUse != nullptr ? settingsToUse : &settings, 250,
            std::make_unique<RecordingCloseCallback>(closings), recent);
        manager->addListener(&listener);
        manager->setSize(900, 600);
        manager->addToDesktop(0);
        manager->setVisible(true);
        // Returns once the first search is over, so a test can look at the list straight away.
        waitForSearch();
        return *manager;
    }

    template <typename T>
    T& child(const juce::String& id)
    {
        // The id must belong to a component of type T that is already built inside the manager.
        auto* found = dynamic_cast<T*>(findDeep(*manager, id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    // Searches depth first and looks at a child before its descendants, so the first match in that
    // order wins if an id occurs twice.
    static juce::Component* findDeep(juce::Component& parent, const juce::String& id)
    {
        for (auto* c : parent.getChildren())
        {
            if (c->getComponentID() == id)
                return c;
            if (auto* found = findDeep(*c, id))
                return found;
        }
        return nullptr;
    }

    PresetTreeView& tree() { return manager->getTree(); }
    FoundPresetsList& found() { return manager->getFoundPresetsList(); }
    juce::TableListBox& table() { return child<juce::TableListBox>("presets"); }
    juce::TextEditor& row(const juce::String& label) { return child<juce::TextEditor>("details-" + label); }

    /** The item of the tree at that tagged path, when it is built. */
    PresetTreeViewItem* item(const juce::String& path)
    {
        // A std::function, because the lambda has to call itself by name to go down the tree.
        std::function<PresetTreeViewItem*(juce::TreeViewItem&)> find =
            [&](juce::TreeViewItem& parent) -> PresetTreeViewItem*
        {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                auto* sub = dynamic_cast<PresetTreeViewItem*>(parent.getSubItem(i));
                if (sub == nullptr)
                    continue;
                if (sub->getPath() == path)
                    return sub;
                if (auto* deeper = find(*sub))
                    return deeper;
            }
            return nullptr;
        };
        return tree().getRootItem() != nullptr ? find(*tree().getRootItem()) : nullptr;
    }

    /** Selects the tree's item at that path, as a click does, and waits for its presets. */
    void selectFolder(const juce::String& path)
    {
        juce::StringArray parts;
        parts.addTokens(path, "/", {});
        auto* top = dynamic_cast<PresetTreeViewItem*>(tree().getRootItem());
        ASSERT_NE(top, nullptr);
        // Opens the folders on the way, part by part: "[User]/Drums" becomes "[User]" and then
        // "Drums". The search below it finds only items that exist by then.
        top->openPath(parts, 0);
        auto* target = item(path);
        ASSERT_NE(target, nullptr) << path;
        if (!target->isSelected())
            target->setSelected(true, true, juce::sendNotification);
        waitForSearch();
    }

    void waitForSearch()
    {
        // The end of the search is not enough: its results may still be on their way as messages,
        // so those are delivered as well.
        loop.runUntil([this] { return manager == nullptr || !manager->getFinder().isSearching(); });
        settle();
    }

    /** The paths of the found presets, in found order, joined with ",". */
    juce::String foundPaths() { return manager->getFoundPresetPaths().toString(); }

    /** The paths the view shows, in its order. */
    juce::StringArray shownPaths()
    {
        juce::StringArray paths;
        auto* list = dynamic_cast<ListWrapper*>(&found().getView());
        // In the grid view the cast gives null, and the result is empty rather than an error.
        for (int r = 0; list != nullptr && r < list->getSortedPresets().size(); ++r)
            paths.add(list->getSortedPresets().get(r).path);
        return paths;
    }

    juce::StringArray selectedPaths()
    {
        juce::StringArray paths;
        // Asks through the interface both views share, so this works for grid and list alike.
        auto& view = found().getView();
        for (int i = 0; i < view.getNumSelected(); ++i)
            paths.add(view.getSelectedPreset(i).path);
        return paths;
    }

    void press(const juce::KeyPress& key, juce::Component& target)
    {
        // The window passes a key to the component with the focus, so the target has to take it
        // first.
        target.grabKeyboardFocus();
        manager->getPeer()->handleKeyPress(key);
    }

    /** Delivers the messages posted so far, and those their handlers post in turn. */
    void settle()
    {
        // The posted message comes after those already waiting, so its arrival means they were
        // handled. What they posted themselves is caught by the next round; three rounds cover
        // handlers that post in turn twice.
        for (int round = 0; round < 3; ++round)
        {
            bool delivered = false;
            juce::MessageManager::callAsync([&delivered] { delivered = true; });
            loop.runUntil([&] { return delivered; });
        }
    }

    void clickAndWait(const juce::String& buttonId)
    {
        // JUCE delivers a triggered click later, through a message, so nothing has happened before
        // settle.
        child<juce::Button>(buttonId).triggerClick();
        settle();
    }

    void answerAlert(const juce::String& button)
    {
        auto* alert = currentAlert();
        ASSERT_NE(alert, nullptr);
        alert->triggerButtonClick(button);
        // The alert may be deleted once it is answered, so its pointer is compared and no longer
        // used. A following alert ends the wait too, and a test can then read that one.
        loop.runUntil([alert] { return currentAlert() != alert; });
        settle();
    }

    /** Set TAV_PRESET_MANAGER_PNG to a file name stem to look at the manager as shown. */
    void writeSnapshot(const juce::String& suffix)
    {
        // Does nothing unless the variable is set, so ordinary runs write no picture. A stem "a"
        // and a suffix "-list" give "a-list.png".
        if (auto stem = juce::SystemStats::getEnvironmentVariable("TAV_PRESET_MANAGER_PNG", {});
            stem.isNotEmpty())
            testsupport::writePng(manager->createComponentSnapshot(manager->getLocalBounds()),
                                  juce::File(stem + suffix + ".png"));
    }

    BrowserRig rig;
    juce::PropertySet settings;
    RecordingHost host;
    presetfinder::RecentPresets recent{10};
    Closings closings;
    RecordingListener listener{closings};
    // Declared last and so destroyed first, while the rig, settings, host and listener it was
    // given still exist.
    std::unique_ptr<PresetManagerComponent> manager;
};
