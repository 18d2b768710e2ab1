#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "properties/base/PropertyEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The component that shows one property sheet: a scrolling column of loose
    rows followed by titled groups that open and close.

    The display owns every row and group it is given. Adding does not lay out:
    call updateLayout() once the sheet is complete. Labels and group
    separators are painted through the display's Style; rows only provide
    their widgets. Listeners (the sheets) hear when the user opens or closes a
    group and when the view scrolls, so that they can remember both. Message
    thread.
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

    /** A titled, collapsible run of rows; re-broadcasts every broadcast of its rows. */
    class Group : public Broadcaster, public PropertyObject, private Broadcaster::Listener
    {
    public:
        Group(PropertiesDisplay& display, const juce::String& name, bool open);
        ~Group() override;

        /** Takes ownership; never pass null. */
        void addProperty(std::unique_ptr<PropertyEditor> row);
        int getNumProperties() const noexcept { return static_cast<int>(rows.size()); }
        PropertyEditor* getProperty(int index) const { return rows[static_cast<size_t>(index)].get(); }
        /** The number of rows when absent. */
        int indexOf(const PropertyEditor* row) const noexcept;
        void clear();

        bool isOpen() const noexcept { return open; }
        /** When the state changes: store it, broadcast, and tell the display's listeners if asked. */
        void setOpen(bool shouldBeOpen, bool tellListeners);

        juce::Component& getHeaderComponent() noexcept;

    private:
        friend class PropertiesDisplay;
        class Header;
        void broadcasterChanged(Broadcaster&) override { broadcast(); }

        PropertiesDisplay& display;
        bool open;
        std::vector<std::unique_ptr<PropertyEditor>> rows;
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

    /** The style is not owned and must outlive the display; without one the
        display draws with a look-and-feel style of its own.
    */
    explicit PropertiesDisplay(Style* style = nullptr);
    ~PropertiesDisplay() override;

    /** A new group in that state (listeners are not told); the display owns it. */
    Group* addGroup(const juce::String& name, bool open);
    int getNumGroups() const noexcept { return static_cast<int>(groups.size()); }
    Group* getGroup(int index) const { return groups[static_cast<size_t>(index)].get(); }
    /** The first group of that name, or null. */
    Group* findGroup(const juce::String& name) const;

    /** A loose row above the groups; takes ownership, never pass null. */
    void addRow(std::unique_ptr<PropertyEditor> row);
    int getNumRows() const noexcept { return static_cast<int>(looseRows.size()); }
    PropertyEditor* getRow(int index) const { return looseRows[static_cast<size_t>(index)].get(); }

    /** Deletes every group and row, then lays out. */
    void clear();
    void updateLayout();

    void setLabelWidth(int width);
    int getLabelWidth() const noexcept { return labelWidth; }
    void setRowHeight(int height);
    int getRowHeight() const noexcept { return rowHeight; }

    void setScrollPosition(int y);
    int getScrollPosition() const;

    void addListener(Listener* listener);
    /** Safe during a notification: the slot is nulled and compacted afterwards. */
    void removeListener(Listener* listener);

    /** The component the view scrolls; every row widget and group header is its child. */
    juce::Component& getContent() noexcept;

    void resized() override;

private:
    class Content;
    class TheViewport;

    void broadcasterChanged(Broadcaster&) override;
    template <typename Call>
    void callListeners(Call&& call);
    void tellScrolled(double y);
    void collectVisible();
    void positionRows();
    int positionRow(PropertyEditor& row, int y, int width, bool isLast);
    void showRow(PropertyEditor& row, bool shouldShow);

    ListenerList<Listener> listeners{ListenerAdditions::joinRunningPass};
    std::unique_ptr<Style> ownStyle;
    Style* style;
    std::unique_ptr<TheViewport> viewport;
    std::unique_ptr<Content> content;
    int labelWidth = 100;
    int rowHeight = 24;
    int topMargin = 0;
    std::vector<std::unique_ptr<PropertyEditor>> looseRows;
    std::vector<std::unique_ptr<Group>> groups;

    JUCE_DECLARE_NON_COPYABLE(PropertiesDisplay)
};
