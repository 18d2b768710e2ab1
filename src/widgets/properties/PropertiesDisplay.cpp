/*
 * Lays out a scrolling property sheet: loose rows first, then groups with a header, optional
 * header buttons and rows. updateLayout() first lets collectVisible() apply the filter and the
 * open states, which fills shownLooseRows and shownGroups and adds or removes child components;
 * positionRows() then sets bounds and sizes the content. Painting walks the same two lists, which
 * hold plain pointers and own nothing. Adding or replacing rows does not lay out by itself, so
 * updateLayout() has to follow, whereas opening or closing a group lays out through its broadcast.
 */
#include "widgets/properties/PropertiesDisplay.h"

#include "widgets/properties/PropertiesDisplayStyle.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <algorithm>
#include <stdexcept>

namespace
{
const juce::Colour headerTextColour(0xffa0a0a0);
const juce::Colour headerIconColour(0xffb0b0b0);
constexpr StyleColour backgroundColourId = 1;
constexpr StyleColour focusedHeaderColourId = 4;
/** What Tab leaves between a widget it reaches and the edge of the view. */
constexpr int focusMargin = 8;

// Called before a container is touched, so a refused null leaves it unchanged. It serves header
// buttons as well as rows.
template <typename T>
void requireRow(const T& row, const char* operation)
{
    if (row == nullptr)
        throw std::invalid_argument(std::string("Null pointer in '") + operation + "()'");
}

// Compares plain pointers with the owned ones; a row that is not in the container gives end().
template <typename Rows>
auto findRow(Rows& rows, const PropertyEditor* row)
{
    return std::find_if(rows.begin(), rows.end(), [row](auto& owned) { return owned.get() == row; });
}
} // namespace

//==============================================================================
class PropertiesDisplay::Group::Header : public juce::Component
{
public:
    explicit Header(Group& owner)
        : group(owner), font(boldFont(-3)), showIcon(loadIcon("framework/show.svg", headerIconColour)),
          hideIcon(loadIcon("framework/hide.svg", headerIconColour))
    {
        // Lets Tab reach the header, without which keyPressed() would not be called.
        setWantsKeyboardFocus(true);
    }

    void paint(juce::Graphics& g) override
    {
        const auto w = getWidth();
        const auto h = getHeight();

        // The icon shows what a click will do, so an open group has the hide icon. In a header 22
        // high it covers x 7 to 14 and y 8 to 15.
        if (auto* icon = group.isOpen() ? hideIcon.get() : showIcon.get())
            icon->drawWithin(g,
                             juce::Rectangle<float>(7.0f, static_cast<float>((h - 13) / 2 + 4), 7.0f, 7.0f),
                             juce::RectanglePlacement::stretchToFit, 1.0f);

        g.setColour(hasKeyboardFocus(false) ? getStyleColour(focusedHeaderColourId) : headerTextColour);
        g.setFont(font);
        // A header 100 wide gives the text x = 20 and a width of 76, which leaves 4 pixels at the
        // right. The limits keep the sizes from going negative in a very narrow or low header.
        g.drawText(group.getName().toUpperCase(), juce::jmin(w, 16) + 4, 2, juce::jmax(w - 24, 0),
                   juce::jmax(h - 4, 0), juce::Justification::centredLeft, false);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // The click area reaches 3 pixels beyond the icon on each side: at a height of 22 it
        // covers x 4 to 17 and y 5 to 18.
        const juce::Rectangle<int> iconBox(4, (getHeight() - 13) / 2 + 1, 13, 13);

        // JUCE still reports the released button in the modifiers of mouseUp.
        if (e.mods.isLeftButtonDown() && iconBox.contains(e.getPosition()))
            toggle(e.mods.isAltDown());
    }

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown())
            toggle(e.mods.isAltDown());
    }

    // Return toggles, Left closes and Right opens; with Alt the same goes for all groups. False
    // for other keys lets JUCE offer them to the parent components.
    bool keyPressed(const juce::KeyPress& key) override
    {
        const auto alt = key.getModifiers().isAltDown();

        if (key.isKeyCode(juce::KeyPress::returnKey))
            toggle(alt);
        else if (key.isKeyCode(juce::KeyPress::leftKey))
            setOpen(false, alt);
        else if (key.isKeyCode(juce::KeyPress::rightKey))
            setOpen(true, alt);
        else
            return false;

        return true;
    }

    // The name's colour depends on the focus, so both changes need a repaint.
    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }

private:
    /** With Alt every group takes the opposite of this group's state. */
    void toggle(bool allGroups) { setOpen(!group.isOpen(), allGroups); }

    void setOpen(bool open, bool allGroups)
    {
        // The user's action has to reach the listeners, which is how a sheet remembers the state;
        // setAllGroupsOpen() tells them too.
        if (allGroups)
            group.display.setAllGroupsOpen(open);
        else
            group.setOpen(open, true);
    }

    Group& group;
    const juce::Font font;
    const std::unique_ptr<juce::Drawable> showIcon;
    const std::unique_ptr<juce::Drawable> hideIcon;
};

//==============================================================================
class PropertiesDisplay::Content : public juce::Component
{
public:
    explicit Content(PropertiesDisplay& owner) : display(owner) {}

    // Row labels are painted here, on the component that holds the rows' widgets, from the bounds
    // positionRow() gave each row.
    void paint(juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        int index = 0;

        // The running index counts every row shown and one per group header.
        const auto label = [&](PropertyEditor& row, bool inGroup)
        {
            // A row outside the clip is not drawn but still counted, so the others keep their
            // index whichever part is repainted.
            if (row.getBounds().intersects(clip))
                display.style->drawPropertyLabel(g, display, row, index, inGroup);
            ++index;
        };

        for (auto* row : display.shownLooseRows)
            label(*row, false);

        for (auto& shown : display.shownGroups)
        {
            // With two loose rows (0 and 1) the first header takes 2 and its first row 3. A closed
            // group uses up just the header's number.
            ++index;

            if (shown.group->isOpen())
                for (auto* row : shown.rows)
                    label(*row, true);
        }
    }

    // Drawn after the children, so that a widget reaching over a separator does not hide it.
    void paintOverChildren(juce::Graphics& g) override
    {
        for (auto& separator : separators)
            if (separator.intersects(g.getClipBounds()))
                display.style->drawGroupSeparator(g, separator);
    }

    // In content coordinates; positionRows() refills it on each pass, with one line per shown
    // group.
    std::vector<juce::Rectangle<int>> separators;

private:
    PropertiesDisplay& display;
};

//==============================================================================
class PropertiesDisplay::TheViewport : public juce::Viewport
{
public:
    // Opaque tells JUCE not to paint what lies behind, so paint() has to fill the whole area.
    explicit TheViewport(PropertiesDisplay& owner) : display(owner) { setOpaque(true); }

    void paint(juce::Graphics& g) override { g.fillAll(getStyleColour(backgroundColourId)); }

    void visibleAreaChanged(const juce::Rectangle<int>&) override
    {
        display.tellScrolled(getVerticalScrollBar().getCurrentRangeStart());
    }

    /** Asks the default traverser, then scrolls the sheet so that what it found is in view. */
    class Traverser : public juce::ComponentTraverser
    {
    public:
        // The traverser refers to the viewport and must not outlive it.
        explicit Traverser(TheViewport& owner) : viewport(owner) {}

        // Finding the default component leaves the scroll position alone; just the steps forwards
        // and backwards move it.
        juce::Component* getDefaultComponent(juce::Component* parent) override
        {
            return fallback.getDefaultComponent(parent);
        }

        juce::Component* getNextComponent(juce::Component* current) override
        {
            return keepInView(fallback.getNextComponent(current));
        }

        juce::Component* getPreviousComponent(juce::Component* current) override
        {
            return keepInView(fallback.getPreviousComponent(current));
        }

        std::vector<juce::Component*> getAllComponents(juce::Component* parent) override
        {
            return fallback.getAllComponents(parent);
        }

    private:
        juce::Component* keepInView(juce::Component* target)
        {
            // The fallback returns null where the traversal ends. The target is passed on
            // unchanged, so the order of focus stays the default one.
            if (target != nullptr)
                viewport.scrollToShow(*target);
            return target;
        }

        juce::KeyboardFocusTraverser fallback;
        TheViewport& viewport;
    };

    // JUCE components without a traverser of their own ask their parent, so this one also serves
    // the widgets inside the content, unless a focus container lies between.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        return std::make_unique<Traverser>(*this);
    }

    void scrollToShow(juce::Component& target)
    {
        auto& content = *display.content;

        // Tab may lead out of the sheet, and such a target must not scroll it.
        if (!content.isParentOf(&target))
            return;

        // The target may be nested inside a row's widget, so its bounds are converted to content
        // coordinates.
        const auto area = content.getLocalArea(&target, target.getLocalBounds());
        const auto view = getViewArea();

        // With the view at 100 to 300, a target at 60 moves the view to 52, and one ending at 342
        // moves it to 342 - 200 + 8 = 150. A target wholly in view causes no move, even if it is
        // nearer to the edge than the margin.
        if (area.getY() < view.getY())
            setViewPosition(0, area.getY() - focusMargin);
        else if (area.getBottom() > view.getBottom())
            setViewPosition(0, area.getBottom() - view.getHeight() + focusMargin);
    }

private:
    PropertiesDisplay& display;
};

//==============================================================================
PropertiesDisplay::Group::Group(PropertiesDisplay& owner, const juce::String& name, bool isOpen)
    : PropertyObject(name), display(owner), open(isOpen), header(std::make_unique<Header>(*this))
{
    header->setName(name);
}

PropertiesDisplay::Group::~Group()
{
    // clear() stops listening before it deletes the rows, so nothing a row broadcasts while it
    // ends reaches a group that is being destroyed.
    clear();
    headerButtons.clear();
}

void PropertiesDisplay::Group::addProperty(std::unique_ptr<PropertyEditor> row)
{
    requireRow(row, "push_back");
    row->addListener(this);
    rows.push_back(std::move(row));
}

void PropertiesDisplay::Group::insertProperty(std::unique_ptr<PropertyEditor> row, int index)
{
    requireRow(row, "insert");
    row->addListener(this);
    // The index is limited to the valid positions: with three rows, -1 inserts at the front and 10
    // appends.
    rows.insert(rows.begin() + juce::jlimit(0, getNumProperties(), index), std::move(row));
}

void PropertiesDisplay::Group::removeProperty(PropertyEditor* row)
{
    // An unknown row is ignored here, whereas replaceProperty() throws for one.
    const auto found = findRow(rows, row);

    if (found == rows.end())
        return;

    (*found)->removeListener(this);
    // Erasing deletes the row, so the caller's pointer is invalid from here on.
    rows.erase(found);
}

void PropertiesDisplay::Group::replaceProperty(PropertyEditor* oldRow, std::unique_ptr<PropertyEditor> newRow)
{
    requireRow(newRow, "replace");
    const auto found = findRow(rows, oldRow);

    // Checked before anything changes: the group stays as it was, and the new row is deleted with
    // the parameter that owns it.
    if (found == rows.end())
        throw std::invalid_argument("The row to replace is not in the group");

    (*found)->removeListener(this);
    newRow->addListener(this);
    // The old row goes while the new one already holds its place.
    auto old = std::exchange(*found, std::move(newRow));
}

int PropertiesDisplay::Group::indexOf(const PropertyEditor* row) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == row)
            return static_cast<int>(i);

    // A row that is not found gives the row count instead of -1; passed on to insertProperty(),
    // that appends.
    return getNumProperties();
}

void PropertiesDisplay::Group::clear()
{
    for (auto& row : rows)
        row->removeListener(this);

    rows.clear();
}

void PropertiesDisplay::Group::addHeaderButton(std::unique_ptr<mivo::SvgPushButton> button,
                                               HeaderButtonPlacement placement)
{
    requireRow(button, "push_back");
    // The placement may be empty; positionRows() then leaves the button's bounds alone.
    headerButtons.emplace_back(std::move(button), std::move(placement));
}

mivo::SvgPushButton* PropertiesDisplay::Group::getHeaderButton(int index) const
{
    // The index must name a button that has been added.
    return headerButtons[static_cast<size_t>(index)].first.get();
}

void PropertiesDisplay::Group::setOpen(bool shouldBeOpen, bool tellListeners)
{
    if (open == shouldBeOpen)
        return;

    // The new state is stored before the broadcast, because the display reads isOpen() when it
    // lays out in answer to it.
    open = shouldBeOpen;
    broadcast();

    // Passing false for tellListeners still updates the display but leaves the remembered state of
    // a listening sheet as it is.
    if (tellListeners)
        display.listeners.call([this](PropertiesDisplay::Listener& l) { l.groupOpenChanged(*this, open); });
}

juce::Component& PropertiesDisplay::Group::getHeaderComponent() noexcept
{
    return *header;
}

void PropertiesDisplay::Group::dropPendingInput()
{
    for (auto& row : rows)
        row->dropPendingInput();
}

//==============================================================================
PropertiesDisplay::PropertiesDisplay(Style* styleToUse)
    : ownStyle(styleToUse == nullptr ? makePropertiesDisplayStyle() : nullptr),
      style(styleToUse != nullptr ? styleToUse : ownStyle.get()),
      viewport(std::make_unique<TheViewport>(*this)), content(std::make_unique<Content>(*this))
{
    // False leaves the ownership of the content with the display, whose unique_ptr deletes it.
    viewport->setViewedComponent(content.get(), false);
    // The sheet shows a vertical bar only, though positionRows() may make the content wider than
    // the view.
    viewport->setScrollBarsShown(true, false);
    addAndMakeVisible(*viewport);
}

PropertiesDisplay::~PropertiesDisplay()
{
    // The viewport lets go of the content while both still exist.
    viewport->setViewedComponent(nullptr, false);

    // Without this, a broadcast during the deletion of a group could start a layout over rows that
    // are already gone.
    for (auto& group : groups)
        group->removeListener(this);

    // The lists of plain pointers are emptied before the rows and groups they point to are
    // deleted.
    shownLooseRows.clear();
    shownGroups.clear();
    groups.clear();
    looseRows.clear();
}

PropertiesDisplay::Group* PropertiesDisplay::addGroup(const juce::String& name, bool open)
{
    // The vector holds pointers, so the returned group keeps its address when more groups are
    // added. It appears with the next layout.
    groups.push_back(std::make_unique<Group>(*this, name, open));
    groups.back()->addListener(this);
    return groups.back().get();
}

void PropertiesDisplay::removeGroup(Group* group)
{
    const auto found =
        std::find_if(groups.begin(), groups.end(), [group](auto& owned) { return owned.get() == group; });

    if (found == groups.end())
        return;

    // Painting must not meet a deleted group, so its entry leaves the shown list before the group
    // is erased.
    shownGroups.erase(std::remove_if(shownGroups.begin(), shownGroups.end(),
                                     [group](const ShownGroup& shown) { return shown.group == group; }),
                      shownGroups.end());
    (*found)->removeListener(this);
    groups.erase(found);
}

PropertiesDisplay::Group* PropertiesDisplay::findGroup(const juce::String& name) const
{
    // The name must match exactly, including case; among groups of the same name the first one
    // added is found.
    for (auto& group : groups)
        if (group->getName() == name)
            return group.get();

    return nullptr;
}

void PropertiesDisplay::addRow(std::unique_ptr<PropertyEditor> row)
{
    requireRow(row, "push_back");
    // The display listens to its groups but not to loose rows, so a loose row's own broadcast
    // causes no layout here.
    looseRows.push_back(std::move(row));
}

void PropertiesDisplay::insertRow(std::unique_ptr<PropertyEditor> row, int index)
{
    requireRow(row, "insert");
    // The index is limited as in Group::insertProperty(): too low inserts at the front, too high
    // appends.
    looseRows.insert(looseRows.begin() + juce::jlimit(0, getNumRows(), index), std::move(row));
}

void PropertiesDisplay::removeRow(PropertyEditor* row)
{
    const auto found = findRow(looseRows, row);

    if (found == looseRows.end())
        return;

    // The plain pointer goes first, since the next statement deletes the row and a later paint
    // would still follow it.
    shownLooseRows.erase(std::remove(shownLooseRows.begin(), shownLooseRows.end(), row),
                         shownLooseRows.end());
    looseRows.erase(found);
}

void PropertiesDisplay::replaceRow(PropertyEditor* oldRow, std::unique_ptr<PropertyEditor> newRow)
{
    requireRow(newRow, "replace");
    const auto found = findRow(looseRows, oldRow);

    if (found == looseRows.end())
        throw std::invalid_argument("The row to replace is not a loose row of the display");

    // The new row does not take this place in the shown list: it is neither positioned nor painted
    // until the next updateLayout().
    shownLooseRows.erase(std::remove(shownLooseRows.begin(), shownLooseRows.end(), oldRow),
                         shownLooseRows.end());
    // The old row lives until the end of this method, so looseRows already holds the new one when
    // it is deleted.
    auto old = std::exchange(*found, std::move(newRow));
}

int PropertiesDisplay::indexOfRow(const PropertyEditor* row) const noexcept
{
    for (size_t i = 0; i < looseRows.size(); ++i)
        if (looseRows[i].get() == row)
            return static_cast<int>(i);

    // Not found gives the row count, which insertRow() takes as a request to append.
    return getNumRows();
}

void PropertiesDisplay::clear(PendingInput pending)
{
    // A row such as a slider row applies typed text and closes its gesture when it is destroyed.
    // With drop the rows are told beforehand to leave the model alone, so this has to come before
    // any deletion.
    if (pending == PendingInput::drop)
    {
        for (auto& row : looseRows)
            row->dropPendingInput();

        for (auto& group : groups)
            group->dropPendingInput();
    }

    // Stops the groups' broadcasts from laying out a display that is half emptied.
    for (auto& group : groups)
        group->removeListener(this);

    shownLooseRows.clear();
    shownGroups.clear();
    groups.clear();
    looseRows.clear();
    // Laying out the empty display drops the old separators and brings the content back to the
    // size of the view.
    updateLayout();
}

void PropertiesDisplay::updateLayout()
{
    // Runs once for both passes, because what is shown does not depend on the width.
    collectVisible();
    // Taken before positionRows(), which resizes the content and can thereby show or hide the
    // scroll bar. If a view of 300 loses 10 to a new bar, the first pass uses 300 and the second
    // 290.
    const auto width = viewport->getMaximumVisibleWidth();
    positionRows();

    // The vertical scroll bar appeared or vanished: lay out once more for the new width.
    if (viewport->getMaximumVisibleWidth() != width)
        positionRows();

    content->repaint();
}

void PropertiesDisplay::setLabelWidth(int width)
{
    // An unchanged value costs no layout, which would walk all rows; the setters below do the
    // same.
    if (width == labelWidth)
        return;

    labelWidth = width;
    updateLayout();
    repaint();
}

void PropertiesDisplay::setRowHeight(int height)
{
    if (height == rowHeight)
        return;

    rowHeight = height;
    updateLayout();
    repaint();
}

void PropertiesDisplay::setTopMargin(int margin)
{
    if (margin == topMargin)
        return;

    topMargin = margin;
    updateLayout();
    repaint();
}

void PropertiesDisplay::setFilterEnabled(bool enabled)
{
    if (enabled == filterEnabled)
        return;

    filterEnabled = enabled;
    updateLayout();
    repaint();
}

void PropertiesDisplay::setFilterText(const juce::String& text)
{
    if (text == filterText)
        return;

    // The text is kept while the filter is off and takes effect again when it is switched on.
    filterText = text;
    updateLayout();
    repaint();
}

void PropertiesDisplay::setAllGroupsOpen(bool open)
{
    // By index: a listener may rebuild nothing here, but a group's broadcast lays the display out.
    for (size_t i = 0; i < groups.size(); ++i)
        groups[i]->setOpen(open, true);
}

void PropertiesDisplay::setScrollPosition(int y)
{
    // JUCE limits the position to the size of the content, so a remembered position has to be set
    // after the rows have been laid out.
    viewport->setViewPosition(0, y);
}

int PropertiesDisplay::getScrollPosition() const
{
    return viewport->getViewPositionY();
}

void PropertiesDisplay::addListener(Listener* listener)
{
    listeners.add(listener);
}

void PropertiesDisplay::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

juce::Component& PropertiesDisplay::getContent() noexcept
{
    return *content;
}

juce::Viewport& PropertiesDisplay::getViewport() noexcept
{
    return *viewport;
}

const std::vector<juce::Rectangle<int>>& PropertiesDisplay::getSeparators() const noexcept
{
    return content->separators;
}

bool PropertiesDisplay::isRowShown(const PropertyEditor* row) const
{
    // Answers from the last layout. Shown means let through by the filter and not in a closed
    // group; a row scrolled out of view still counts.
    if (std::find(shownLooseRows.begin(), shownLooseRows.end(), row) != shownLooseRows.end())
        return true;

    for (auto& shown : shownGroups)
        if (std::find(shown.rows.begin(), shown.rows.end(), row) != shown.rows.end())
            return true;

    return false;
}

bool PropertiesDisplay::isGroupShown(const Group* group) const
{
    // A closed group counts as shown too, because its header is visible.
    return std::any_of(shownGroups.begin(), shownGroups.end(),
                       [group](const ShownGroup& shown) { return shown.group == group; });
}

void PropertiesDisplay::resized()
{
    viewport->setBounds(getLocalBounds());
    // A new size can change the usable width and the need for a scroll bar, so the rows are placed
    // again.
    updateLayout();
}

void PropertiesDisplay::broadcasterChanged(Broadcaster&)
{
    // Runs when a group broadcasts, for example from setOpen(). The whole sheet is laid out, since
    // what lies below the group moves.
    updateLayout();
    repaint();
}

void PropertiesDisplay::tellScrolled(double y)
{
    listeners.call([this, y](Listener& l) { l.scrollPositionChanged(*this, y); });
}

bool PropertiesDisplay::filterActive() const
{
    // The filter needs both the switch and a text; an empty text hides nothing.
    return filterEnabled && filterText.isNotEmpty();
}

bool PropertiesDisplay::matches(const juce::String& name) const
{
    // The text may stand anywhere in the name: "gain" finds "Input Gain".
    return name.containsIgnoreCase(filterText);
}

void PropertiesDisplay::showComponent(juce::Component& component, bool shouldShow)
{
    // Acts on components without a parent, or with the content as parent. One that sits inside
    // another component stays there, so a row may offer nested components without having them
    // pulled out.
    if (shouldShow && component.getParentComponent() == nullptr)
        content->addAndMakeVisible(component);
    else if (!shouldShow && component.getParentComponent() == content.get())
        content->removeChildComponent(&component);
}

void PropertiesDisplay::showComponents(PropertyEditor& row, bool shouldShow)
{
    // A row may return null for an index, which is skipped.
    for (int i = 0; i < row.getNumComponents(); ++i)
        if (auto* component = row.getComponent(i))
            showComponent(*component, shouldShow);
}

void PropertiesDisplay::collectVisible()
{
    // Read once, so that the whole pass works with the same answer.
    const auto filtering = filterActive();
    shownLooseRows.clear();
    shownGroups.clear();

    for (auto& row : looseRows)
    {
        const auto shown = !filtering || matches(row->getName());
        // Called for hidden rows as well: their components must leave the content, or they would
        // stay visible at their old place.
        showComponents(*row, shown);

        if (shown)
            shownLooseRows.push_back(row.get());
    }

    for (auto& group : groups)
    {
        // A matching group name lets all its rows through. With the text "env", the group
        // "Envelope" keeps every row, while "Filter" keeps just a row such as "Env Amount".
        const auto groupMatches = !filtering || matches(group->getName());
        const auto rowShown = [&](PropertyEditor& row) { return groupMatches || matches(row.getName()); };

        const auto anyRowShown =
            std::any_of(group->rows.begin(), group->rows.end(), [&](auto& row) { return rowShown(*row); });

        // Without a filter groupMatches is true, so a group without rows still shows its header.
        // With one, a group goes completely, including its header and buttons, when neither its
        // name nor a row matches.
        if (!groupMatches && !anyRowShown)
        {
            showComponent(group->getHeaderComponent(), false);

            for (auto& [button, placement] : group->headerButtons)
                showComponent(*button, false);

            for (auto& row : group->rows)
                showComponents(*row, false);

            continue;
        }

        // The group is entered even when closed, then with no rows, because positionRows() still
        // has to place its header.
        ShownGroup shown{group.get(), {}};
        showComponent(group->getHeaderComponent(), true);

        // Buttons lie over the header.
        for (auto& [button, placement] : group->headerButtons)
        {
            showComponent(*button, true);
            // False brings the button forward without giving it the keyboard focus.
            button->toFront(false);
        }

        for (auto& row : group->rows)
        {
            // A matching row does not open its group: in a closed group the match brings up just
            // the header.
            const auto show = group->isOpen() && rowShown(*row);
            showComponents(*row, show);

            if (show)
                shown.rows.push_back(row.get());
        }

        shownGroups.push_back(std::move(shown));
    }
}

void PropertiesDisplay::positionRows()
{
    ++layoutPasses;
    // A second pass would otherwise add its separators to those of the first.
    content->separators.clear();
    // The width starts at that of the view and can only grow: a label of 100 and a widget that
    // prefers 200 ask for 300, so a view of 280 gets content 300 wide.
    auto width = viewport->getMaximumVisibleWidth();

    const auto widen = [this, &width](const PropertyEditor& row)
    {
        const auto labelled = (row.getFlags() & PropertyEditor::hasLabel) != 0;
        width = juce::jmax(width, row.getPreferredSize().x + (labelled ? labelWidth : 0));
    };

    // Goes over all loose rows and the rows of open groups, including those the filter hides, so a
    // change of the filter text does not change the width they ask for.
    for (auto& row : looseRows)
        widen(*row);

    for (auto& group : groups)
        if (group->isOpen())
            for (auto& row : group->rows)
                widen(*row);

    auto y = topMargin;

    // One pixel separates neighbouring rows; after the last loose row, positionRow() adds 3 more
    // before the first header.
    for (size_t i = 0; i < shownLooseRows.size(); ++i)
        y = positionRow(*shownLooseRows[i], y, width, i + 1 == shownLooseRows.size()) + 1;

    for (auto& shown : shownGroups)
    {
        const juce::Rectangle<int> headerArea(0, y, width, rowHeight);
        // The group keeps the header's area as its bounds, not the area of its rows.
        shown.group->setBounds(headerArea);
        shown.group->getHeaderComponent().setBounds(headerArea);

        // Placed after the header, since the functions work from its new area. An empty function
        // leaves the button's bounds alone.
        for (auto& [button, placement] : shown.group->headerButtons)
            if (placement)
                placement(*button, headerArea);

        y = headerArea.getBottom();
        const auto count = shown.rows.size();

        // The last row gets no extra pixel, because the separator takes it. With a header at 50
        // and heights of 22, two rows without space below lie at 72 and 95, the separator at 120
        // and the next header at 121.
        for (size_t k = 0; k < count; ++k)
            y = positionRow(*shown.rows[k], y, width, k + 1 == count) + (k + 1 == count ? 0 : 1);

        // In a closed group the separator follows directly below the header: with that header at
        // 50 it lies at 72.
        content->separators.push_back({0, y, width, 1});
        y += 1;
    }

    // The content is at least as high as the view. This call is what can make the scroll bar
    // appear or vanish, which updateLayout() checks afterwards.
    content->setSize(width, juce::jmax(y, viewport->getMaximumVisibleHeight()));
}

int PropertiesDisplay::positionRow(PropertyEditor& row, int y, int width, bool isLast)
{
    // The row height is a minimum: at 22, a row preferring 0 gets 22 and one preferring 60 gets
    // 60.
    const auto h = juce::jmax(row.getPreferredSize().y, rowHeight);
    row.setBounds({0, y, width, h});

    if ((row.getFlags() & PropertyEditor::hasLabel) == 0)
    {
        // The empty label bounds replace those of an earlier layout, and the editor takes the full
        // width.
        row.setLabelBounds({});
        row.setEditorBounds({0, y, width, h});
    }
    else if (row.hasFullWidthLabel())
    {
        // The label takes the whole row; the editor bounds are left as they are.
        row.setLabelBounds({0, y, width, h});
    }
    else
    {
        row.setLabelBounds({0, y, labelWidth, h});
        // The editor gets the rest: a width of 300 and a label of 100 leave it 200. positionRows()
        // has widened the content so that the preferred width fits.
        row.setEditorBounds({labelWidth, y, width - labelWidth, h});
    }

    // Returns where the row ends, without the one-pixel gap, which the caller adds. A last row at
    // 95 with height 22 and 5 pixels below gives 125.
    return y + h + row.getSpaceBelow() + (isLast ? 3 : 0);
}

//==============================================================================
PropertiesFocusKeeper::PropertiesFocusKeeper(PropertiesDisplay& shownIn) : display(shownIn)
{
    // The component's ID is remembered rather than its pointer, because the component may be
    // deleted when the sheet is rebuilt in the keeper's lifetime. Focus outside the display, or on
    // a component without an ID, leaves the ID empty.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (display.isParentOf(focused))
            focusedId = focused->getComponentID();
}

// Gives the focus to the component that now carries the remembered ID. The keeper must therefore
// be made before a rebuild and end after the layout that puts the new components into the display,
// which has to exist still.
PropertiesFocusKeeper::~PropertiesFocusKeeper()
{
    if (focusedId.isEmpty())
        return;

    // Searches depth first, so the first component with the ID wins. A std::function is used
    // because the lambda has to call itself by name.
    const std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component*
    {
        if (c.getComponentID() == focusedId)
            return &c;

        for (auto* child : c.getChildren())
            if (auto* found = find(*child))
                return found;

        return nullptr;
    };

    // The new component may be missing, disabled or unwilling to take the focus; then the focus
    // stays where it is.
    if (auto* target = find(display))
        if (target->getWantsKeyboardFocus() && target->isEnabled())
            target->grabKeyboardFocus();
}
