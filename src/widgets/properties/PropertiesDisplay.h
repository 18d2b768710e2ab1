#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "widgets/properties/PropertyEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace mivo
{
class SvgPushButton;
}

class PropertiesFocusKeeper;

/**
    The component that shows one property sheet: a scrolling column of loose
    rows followed by titled groups that open and close.

    The display owns every row and group it is given. Adding does not lay out:
    call updateLayout() once the sheet is complete. A layout shows only the
    rows that pass the search filter (when it is enabled and not empty, a row
    whose name contains the text, ignoring case; a group whose name matches
    shows all its rows) and runs at most twice per change, the second time
    only when the vertical scroll bar appeared or vanished. Labels and group
    separators are painted through the display's Style in one pass; rows only
    provide their widgets. Tab keeps each widget it reaches in view with an
    8-pixel margin.

    Listeners (the sheets) hear when the user opens or closes a group and when
    the view scrolls, so that they can remember both. Message thread.
*/
class PropertiesDisplay : public juce::Component, private Broadcaster::Listener
{
public:
    class Group;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void groupOpenChanged(Group&, bool /*open*/) {}
        /** y is the top of the visible area in content coordinates. */
        virtual void scrollPositionChanged(PropertiesDisplay&, double /*y*/) {}
    };

    /** Keeps the keyboard focus on a rebuilt widget; see PropertiesFocusKeeper. */
    using FocusKeeper = PropertiesFocusKeeper;

    /** Places a header button; called at every layout with the header's rectangle in content coordinates. */
    using HeaderButtonPlacement = std::function<void(mivo::SvgPushButton&, juce::Rectangle<int> header)>;

    /** A titled, collapsible run of rows; re-broadcasts every broadcast of its rows. */
    class Group : public Broadcaster, public PropertyObject, private Broadcaster::Listener
    {
    public:
        Group(PropertiesDisplay& display, const juce::String& name, bool open);
        ~Group() override;

        /** Take ownership and listen to the row; a null row throws std::invalid_argument. */
        void addProperty(std::unique_ptr<PropertyEditor> row);
        void insertProperty(std::unique_ptr<PropertyEditor> row, int index);
        /** Deletes the row; nothing when it is not in the group. */
        void removeProperty(PropertyEditor* row);
        /** Puts the new row in the old one's place and deletes the old one, which must be in the group. */
        void replaceProperty(PropertyEditor* oldRow, std::unique_ptr<PropertyEditor> newRow);
        /** Deletes every row. */
        void clear();

        int getNumProperties() const noexcept { return static_cast<int>(rows.size()); }
        PropertyEditor* getProperty(int index) const { return rows[static_cast<size_t>(index)].get(); }
        /** The number of rows when absent. */
        int indexOf(const PropertyEditor* row) const noexcept;

        /** The group owns the button; the display shows it over the header and places it at every layout. */
        void addHeaderButton(std::unique_ptr<mivo::SvgPushButton> button, HeaderButtonPlacement placement);
        int getNumHeaderButtons() const noexcept { return static_cast<int>(headerButtons.size()); }
        mivo::SvgPushButton* getHeaderButton(int index) const;

        bool isOpen() const noexcept { return open; }
        /** When the state changes: store it, broadcast, and tell the display's listeners if asked. */
        void setOpen(bool shouldBeOpen, bool tellListeners);

        juce::Component& getHeaderComponent() noexcept;
        PropertiesDisplay& getDisplay() const noexcept { return display; }

    private:
        friend class PropertiesDisplay;
        class Header;
        void broadcasterChanged(Broadcaster&) override { broadcast(); }
        void dropPendingInput();

        PropertiesDisplay& display;
        bool open;
        std::vector<std::unique_ptr<PropertyEditor>> rows;
        std::vector<std::pair<std::unique_ptr<mivo::SvgPushButton>, HeaderButtonPlacement>> headerButtons;
        std::unique_ptr<Header> header;
    };

    /** How the display draws row labels and group separators. */
    class Style
    {
    public:
        virtual ~Style() = default;
        /** rowIndex runs over the shown rows and counts one for each group header. */
        virtual void drawPropertyLabel(juce::Graphics&, PropertiesDisplay&, PropertyEditor& row, int rowIndex,
                                       bool inGroup) = 0;
        /** The one-pixel line under a group. */
        virtual void drawGroupSeparator(juce::Graphics&, const juce::Rectangle<int>&) {}
    };

    /** Whether clearing the display lets its rows commit the input they hold. */
    enum class PendingInput
    {
        commit,
        /** The model behind the rows is gone: they commit nothing. */
        drop
    };

    /** The style is not owned and must outlive the display; without one the
        display draws with a look-and-feel style of its own.
    */
    explicit PropertiesDisplay(Style* style = nullptr);
    ~PropertiesDisplay() override;

    /** A new group in that state (listeners are not told); the display owns it. */
    Group* addGroup(const juce::String& name, bool open);
    /** Deletes the group; nothing when it is not the display's. */
    void removeGroup(Group* group);
    int getNumGroups() const noexcept { return static_cast<int>(groups.size()); }
    Group* getGroup(int index) const { return groups[static_cast<size_t>(index)].get(); }
    /** The first group of that name, or null. */
    Group* findGroup(const juce::String& name) const;

    /** Loose rows above the groups, owned by the display; a null row throws std::invalid_argument. */
    void addRow(std::unique_ptr<PropertyEditor> row);
    void insertRow(std::unique_ptr<PropertyEditor> row, int index);
    /** Deletes the row; nothing when it is not a loose row. */
    void removeRow(PropertyEditor* row);
    /** Puts the new row in the old one's place and deletes the old one, which must be a loose row. */
    void replaceRow(PropertyEditor* oldRow, std::unique_ptr<PropertyEditor> newRow);
    int getNumRows() const noexcept { return static_cast<int>(looseRows.size()); }
    PropertyEditor* getRow(int index) const { return looseRows[static_cast<size_t>(index)].get(); }
    /** The number of loose rows when absent. */
    int indexOfRow(const PropertyEditor* row) const noexcept;

    /** Deletes every group and row, then lays out. */
    void clear(PendingInput pending = PendingInput::commit);
    void updateLayout();

    /** Each setter lays out and repaints only when the value changes. */
    void setLabelWidth(int width);
    int getLabelWidth() const noexcept { return labelWidth; }
    void setRowHeight(int height);
    int getRowHeight() const noexcept { return rowHeight; }
    void setTopMargin(int margin);
    int getTopMargin() const noexcept { return topMargin; }
    void setFilterEnabled(bool enabled);
    bool isFilterEnabled() const noexcept { return filterEnabled; }
    void setFilterText(const juce::String& text);
    const juce::String& getFilterText() const noexcept { return filterText; }

    /** Sets every group whose state differs, broadcasting and telling the listeners for each. */
    void setAllGroupsOpen(bool open);

    void setScrollPosition(int y);
    int getScrollPosition() const;

    void addListener(Listener* listener);
    /** Safe during a notification: the slot is nulled and compacted afterwards. */
    void removeListener(Listener* listener);

    /** The component the view scrolls; every row widget and group header is its child. */
    juce::Component& getContent() noexcept;
    juce::Viewport& getViewport() noexcept;
    /** The rectangles of the one-pixel lines under the groups, as the last layout made them. */
    const std::vector<juce::Rectangle<int>>& getSeparators() const noexcept;

    /** Whether the last layout showed the row (its group open and the row passing the filter). */
    bool isRowShown(const PropertyEditor* row) const;
    /** Whether the last layout showed the group's header. */
    bool isGroupShown(const Group* group) const;

    /** How often the rows have been positioned, for tests of the layout's cost. */
    int getLayoutPassCount() const noexcept { return layoutPasses; }

    void resized() override;

private:
    class Content;
    class TheViewport;

    struct ShownGroup
    {
        Group* group;
        std::vector<PropertyEditor*> rows;
    };

    void broadcasterChanged(Broadcaster&) override;
    void tellScrolled(double y);
    bool filterActive() const;
    bool matches(const juce::String& name) const;
    void collectVisible();
    void positionRows();
    int positionRow(PropertyEditor& row, int y, int width, bool isLast);
    void showComponents(PropertyEditor& row, bool shouldShow);
    void showComponent(juce::Component& component, bool shouldShow);

    ListenerList<Listener> listeners{ListenerAdditions::joinRunningPass};
    std::unique_ptr<Style> ownStyle;
    Style* style;
    std::unique_ptr<TheViewport> viewport;
    std::unique_ptr<Content> content;
    int labelWidth = 100;
    int rowHeight = 24;
    int topMargin = 0;
    std::vector<std::unique_ptr<Group>> groups;
    std::vector<std::unique_ptr<PropertyEditor>> looseRows;
    bool filterEnabled = false;
    juce::String filterText;
    std::vector<PropertyEditor*> shownLooseRows;
    std::vector<ShownGroup> shownGroups;
    int layoutPasses = 0;

    JUCE_DECLARE_NON_COPYABLE(PropertiesDisplay)
};

/**
    Keeps the keyboard focus where it was while a sheet rebuilds rows the user
    is working in: remembers the component ID of the focused component when
    the focus lies inside the display, and at the end of its scope gives the
    focus to the first component with that ID in the display's tree (depth
    first, each component before its children), if that one is enabled and
    wants the focus. Components without an ID are not followed. Message thread.
*/
class PropertiesFocusKeeper
{
public:
    explicit PropertiesFocusKeeper(PropertiesDisplay& display);
    ~PropertiesFocusKeeper();

    PropertiesFocusKeeper(const PropertiesFocusKeeper&) = delete;
    PropertiesFocusKeeper& operator=(const PropertiesFocusKeeper&) = delete;

private:
    PropertiesDisplay& display;
    juce::String focusedId;
};
