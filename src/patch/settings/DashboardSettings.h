#pragma once

#include "foundation/notification/Broadcaster.h"
#include "patch/Patch.h"
#include "patch/settings/CanvasSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

class PropertiesSettings;

/**
    The document section "PanelSettings": how the panel editor shows the panel,
    the canvas's zoom, snapping and lock with the panel's background and open
    properties. Besides the saved values it keeps, unsaved, the macro whose
    panel is shown and the view offset; it returns to the top level when that
    macro leaves the patch or stops showing itself on the panel. Setters
    announce only a change. Message thread.
*/
class DashboardSettings : public CanvasSettings,
                          public Patch::OpCollectionListener,
                          private Broadcaster::Listener
{
public:
    static constexpr juce::uint32 defaultBackground = 0xfff0f8ff;

    /** Listens to the patch's removals and to the core's panel-layout changes until destroyed. */
    DashboardSettings(Patch& patch, Broadcaster& dashboardChange);
    ~DashboardSettings() override;

    juce::Colour getBackgroundColour() const noexcept { return background; }
    void setBackgroundColour(juce::Colour value);
    /** Snapped to multiples of 10 while snap to grid is on; not announced. */
    juce::Point<int> getGridOffset() const noexcept { return offset; }
    void setGridOffset(juce::Point<int> value);
    /** The macro whose panel is shown, 0 for the top level; not announced. */
    int getShownMacro() const noexcept { return shownMacro; }
    void setShownMacro(int id) noexcept { shownMacro = id; }
    PropertiesSettings& getPropertiesSettings() noexcept { return *properties; }

    /** Where the next object added without a place of its own goes: a parent (0 for the top level) and a
        position in its coordinates, snapped to multiples of 10 while snap to grid is on. Not saved, not
        announced; back to the top level at (0, 0) on load, on reset and when the parent leaves the patch
        or the panel. */
    int getInsertionParent() const noexcept { return insertionParent; }
    juce::Point<int> getInsertionPosition() const noexcept { return insertionPosition; }
    void setInsertionParent(int parentId) noexcept { insertionParent = parentId; }
    void setInsertionPosition(juce::Point<int> position);
    /** Both at once. */
    void setInsertionPoint(int parentId, juce::Point<int> position);

    void operatorRemoved(Operator* op) override;

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override {}
    void broadcasterChanged(Broadcaster& source) override;
    void returnToTopLevel();
    void resetInsertionPoint();

    Patch& patch;
    Broadcaster& dashboardChange;
    juce::Colour background{defaultBackground};
    std::unique_ptr<PropertiesSettings> properties;
    int shownMacro = 0;
    juce::Point<int> offset;
    int insertionParent = 0;
    juce::Point<int> insertionPosition;
};
