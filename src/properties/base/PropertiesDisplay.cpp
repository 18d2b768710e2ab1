/*
 * Lays out and paints a scrolling column of property rows and collapsible groups. A layout pass
 * first parents the widgets that should show, then assigns bounds from top to bottom, and finally
 * sizes the content, which the viewport scrolls. Painting relies on those bounds: labels go
 * through the style beneath the widgets, separators above them. A row in a group broadcasts to its
 * group, the group broadcasts to the display, and the display lays out again. Adding rows or
 * groups only stores them, so updateLayout has to follow.
 */
#include "properties/base/PropertiesDisplay.h"

#include "properties/base/PropertiesDisplayStyle.h"

#include <algorithm>

namespace
{
const juce::Colour headerTextColour(0xffa0a0a0);
const juce::Colour backgroundColour(0xff323232);
} // namespace

class PropertiesDisplay::Group::Header : public juce::Component
{
public:
    explicit Header(Group& owner) : group(owner) { setWantsKeyboardFocus(true); }

    void paint(juce::Graphics& g) override
    {
        const auto h = getHeight();
        juce::Path arrow;
        const auto x = 7.0f;
        // Centres the arrow in the header: at height 24, (24 - 13) / 2 + 4 gives 9, so the arrow
        // covers y 9 to 16.
        const auto y = static_cast<float>((h - 13) / 2 + 4);

        if (group.isOpen())
            arrow.addTriangle(x, y, x + 7.0f, y, x + 3.5f, y + 7.0f);
        else
            arrow.addTriangle(x, y, x + 7.0f, y + 3.5f, x, y + 7.0f);

        g.setColour(juce::Colour(0xffb0b0b0));
        g.fillPath(arrow);

        g.setColour(hasKeyboardFocus(false) ? juce::Colours::white : headerTextColour);
        g.setFont(juce::Font(13.0f, juce::Font::bold));
        const auto w = getWidth();
        // Leaves 20 pixels for the arrow and 4 at the right: a header 200 wide gives the text x 20
        // to 196. The jmax calls keep the size from going negative in a tiny header.
        g.drawText(group.getName().toUpperCase(), juce::jmin(w, 16) + 4, 2, juce::jmax(w - 24, 0),
                   juce::jmax(h - 4, 0), juce::Justification::centredLeft, false);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // Slightly larger than the painted arrow so that it is easier to hit: at height 24 it
        // starts at (4, 6), three pixels left of and above the arrow. Keep it in step with the
        // offsets in paint.
        const juce::Rectangle<int> iconBox(4, (getHeight() - 13) / 2 + 1, 13, 13);

        if (e.mods.isLeftButtonDown() && iconBox.contains(e.getPosition()))
            toggle(e.mods.isAltDown());
    }

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown())
            toggle(e.mods.isAltDown());
    }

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

    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }

private:
    void toggle(bool allGroups) { setOpen(!group.isOpen(), allGroups); }

    // With allGroups, every group gets the same target state, taken from this header's group,
    // rather than each being flipped. Groups already in that state return early from
    // Group::setOpen and notify nobody.
    void setOpen(bool open, bool allGroups)
    {
        if (!allGroups)
        {
            group.setOpen(open, true);
            return;
        }

        for (int i = 0; i < group.display.getNumGroups(); ++i)
            group.display.getGroup(i)->setOpen(open, true);
    }

    Group& group;
};

class PropertiesDisplay::Content : public juce::Component
{
public:
    explicit Content(PropertiesDisplay& owner) : display(owner) {}

    void paint(juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        int index = 0;

        // The running index counts every row shown and one per group header.
        for (auto& row : display.looseRows)
        {
            if (row->getBounds().intersects(clip))
                display.style->drawPropertyLabel(g, display, *row, index, false);
            // Advances for rows outside the clip too, so a partial repaint gives a row the same
            // index as a full one. Two loose rows take 0 and 1, the first header 2, and its first
            // open row 3.
            ++index;
        }

        for (auto& group : display.groups)
        {
            ++index;

            if (!group->isOpen())
                continue;

            for (auto& row : group->rows)
            {
                if (row->getBounds().intersects(clip) && !row->getBounds().isEmpty())
                    display.style->drawPropertyLabel(g, display, *row, index, true);
                ++index;
            }
        }
    }

    // Drawn after the children so that a widget or header cannot cover the lines that positionRows
    // recorded.
    void paintOverChildren(juce::Graphics& g) override
    {
        for (auto& separator : separators)
            if (separator.intersects(g.getClipBounds()))
                display.style->drawGroupSeparator(g, separator);
    }

    std::vector<juce::Rectangle<int>> separators;

private:
    PropertiesDisplay& display;
};

class PropertiesDisplay::TheViewport : public juce::Viewport
{
public:
    explicit TheViewport(PropertiesDisplay& owner) : display(owner) { setOpaque(true); }

    // The viewport is declared opaque, so this has to fill its whole area.
    void paint(juce::Graphics& g) override { g.fillAll(backgroundColour); }

    // Runs for layout changes that move or resize the visible area as well as for user scrolling,
    // so listeners can hear from it during updateLayout.
    void visibleAreaChanged(const juce::Rectangle<int>&) override
    {
        display.tellScrolled(getVerticalScrollBar().getCurrentRangeStart());
    }

private:
    PropertiesDisplay& display;
};

PropertiesDisplay::Group::Group(PropertiesDisplay& owner, const juce::String& name, bool isOpen)
    : PropertyObject(name), display(owner), open(isOpen), header(std::make_unique<Header>(*this))
{
    header->setName(name);
}

PropertiesDisplay::Group::~Group()
{
    clear();
}

// The group listens to each row it owns, so a change in a row travels through the group's own
// broadcast to the display and triggers a new layout.
void PropertiesDisplay::Group::addProperty(std::unique_ptr<PropertyEditor> row)
{
    if (row == nullptr)
        throw std::invalid_argument("Null pointer in 'push_back()'");

    row->addListener(this);
    rows.push_back(std::move(row));
}

// Compares addresses, not names. An absent or null row yields the row count, which is not a valid
// index for getProperty, so check the result first.
int PropertiesDisplay::Group::indexOf(const PropertyEditor* row) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == row)
            return static_cast<int>(i);

    return getNumProperties();
}

void PropertiesDisplay::Group::clear()
{
    // Stop listening before the rows are destroyed, so nothing they do while going away can call
    // back into the group.
    for (auto& row : rows)
        row->removeListener(this);

    rows.clear();
}

void PropertiesDisplay::Group::setOpen(bool shouldBeOpen, bool tellListeners)
{
    if (open == shouldBeOpen)
        return;

    // Stored before the broadcast because the layout it triggers reads isOpen() to decide which
    // rows to show.
    open = shouldBeOpen;
    broadcast();

    // Separate from the broadcast: the display lays out in either case, while its listeners hear
    // of the change only when the caller asks for it.
    if (tellListeners)
        display.callListeners([this](PropertiesDisplay::Listener& l) { l.groupOpenChanged(*this, open); });
}

juce::Component& PropertiesDisplay::Group::getHeaderComponent() noexcept
{
    return *header;
}

PropertiesDisplay::PropertiesDisplay(Style* styleToUse)
    : ownStyle(styleToUse == nullptr ? makePropertiesDisplayStyle() : nullptr),
      style(styleToUse != nullptr ? styleToUse : ownStyle.get()),
      viewport(std::make_unique<TheViewport>(*this)), content(std::make_unique<Content>(*this))
{
    // Passing false leaves ownership of the content with this class; the viewport must not delete
    // it.
    viewport->setViewedComponent(content.get(), false);
    viewport->setScrollBarsShown(true, false);
    addAndMakeVisible(*viewport);
}

PropertiesDisplay::~PropertiesDisplay()
{
    // Detach the content first so that the viewport holds no pointer to it while the members are
    // destroyed.
    viewport->setViewedComponent(nullptr, false);

    // Without this, a broadcast from a dying group could start a layout over half-destroyed
    // groups.
    for (auto& group : groups)
        group->removeListener(this);

    groups.clear();
    looseRows.clear();
}

// The returned pointer stays valid as more groups are added, because the vector holds pointers,
// but clear() ends its life. Names may repeat; findGroup then returns the earliest.
PropertiesDisplay::Group* PropertiesDisplay::addGroup(const juce::String& name, bool open)
{
    groups.push_back(std::make_unique<Group>(*this, name, open));
    groups.back()->addListener(this);
    return groups.back().get();
}

PropertiesDisplay::Group* PropertiesDisplay::findGroup(const juce::String& name) const
{
    for (auto& group : groups)
        if (group->getName() == name)
            return group.get();

    return nullptr;
}

// Unlike a group's rows, a loose row gets no listener here, so its broadcast alone does not lay
// out the sheet.
void PropertiesDisplay::addRow(std::unique_ptr<PropertyEditor> row)
{
    if (row == nullptr)
        throw std::invalid_argument("Null pointer in 'push_back()'");

    looseRows.push_back(std::move(row));
}

void PropertiesDisplay::clear()
{
    for (auto& group : groups)
        group->removeListener(this);

    groups.clear();
    looseRows.clear();
    updateLayout();
}

// Parents widgets before positioning them. positionRows resizes the content, which can change the
// visible width, so the width is compared before and after; at most one extra pass runs. The final
// repaint is needed because labels can change while the content keeps its size.
void PropertiesDisplay::updateLayout()
{
    collectVisible();
    const auto width = viewport->getMaximumVisibleWidth();
    positionRows();

    // The vertical scroll bar appeared or vanished: lay out once more for the new width.
    if (viewport->getMaximumVisibleWidth() != width)
        positionRows();

    content->repaint();
}

void PropertiesDisplay::setLabelWidth(int width)
{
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

void PropertiesDisplay::setScrollPosition(int y)
{
    // The viewport limits y to the height of the content, so restore a remembered position after
    // updateLayout, not before.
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

void PropertiesDisplay::resized()
{
    viewport->setBounds(getLocalBounds());
    updateLayout();
}

void PropertiesDisplay::broadcasterChanged(Broadcaster&)
{
    updateLayout();
    repaint();
}

template <typename Call>
void PropertiesDisplay::callListeners(Call&& call)
{
    listeners.call(call);
}

void PropertiesDisplay::tellScrolled(double y)
{
    callListeners([this, y](Listener& l) { l.scrollPositionChanged(*this, y); });
}

// A widget is added only when it has no parent, so one already in the content keeps its order and
// its own visibility on later layouts. Hiding detaches the widget without deleting it.
void PropertiesDisplay::showRow(PropertyEditor& row, bool shouldShow)
{
    for (int i = 0; i < row.getNumComponents(); ++i)
    {
        auto* component = row.getComponent(i);

        if (component == nullptr)
            continue;

        if (shouldShow && component->getParentComponent() == nullptr)
            content->addAndMakeVisible(component);
        else if (!shouldShow && component->getParentComponent() == content.get())
            content->removeChildComponent(component);
    }

    // Empty bounds keep stale positions of a closed group's rows from matching a clip area.
    if (!shouldShow)
        row.setBounds({});
}

void PropertiesDisplay::collectVisible()
{
    for (auto& row : looseRows)
        showRow(*row, true);

    for (auto& group : groups)
    {
        auto& header = group->getHeaderComponent();

        if (header.getParentComponent() == nullptr)
            content->addAndMakeVisible(header);

        for (auto& row : group->rows)
            showRow(*row, group->isOpen());
    }
}

void PropertiesDisplay::positionRows()
{
    content->separators.clear();
    auto width = viewport->getMaximumVisibleWidth();

    // The content grows beyond the view when a shown row needs it: with 250 pixels visible, a
    // label width of 100 and a preferred width of 200, the result is 300. Rows in closed groups do
    // not count.
    const auto widen = [this, &width](const PropertyEditor& row)
    {
        const auto labelled = (row.getFlags() & PropertyEditor::hasLabel) != 0;
        width = juce::jmax(width, row.getPreferredSize().x + (labelled ? labelWidth : 0));
    };

    for (auto& row : looseRows)
        widen(*row);

    for (auto& group : groups)
        if (group->isOpen())
            for (auto& row : group->rows)
                widen(*row);

    auto y = topMargin;

    // Each loose row is followed by one spare pixel. With two 24-pixel rows and no space below,
    // the second starts at 25 and the first header at 53, the last row's 3 extra pixels included.
    for (size_t i = 0; i < looseRows.size(); ++i)
        y = positionRow(*looseRows[i], y, width, i + 1 == looseRows.size()) + 1;

    for (auto& group : groups)
    {
        const juce::Rectangle<int> headerArea(0, y, width, rowHeight);
        group->setBounds(headerArea);
        group->getHeaderComponent().setBounds(headerArea);
        y = headerArea.getBottom();

        if (group->isOpen())
        {
            const auto count = group->rows.size();

            // Gaps go only between rows, since the separator follows the last one. With a header
            // at 0 and two rows, all 24 high, the rows start at 24 and 49, the separator lies at
            // 76 and the next group starts at 77.
            for (size_t k = 0; k < count; ++k)
                y = positionRow(*group->rows[k], y, width, k + 1 == count) + (k + 1 == count ? 0 : 1);
        }

        content->separators.push_back({0, y, width, 1});
        y += 1;
    }

    // At least as tall as the view, so the content also covers the area below a short sheet.
    content->setSize(width, juce::jmax(y, viewport->getMaximumVisibleHeight()));
}

int PropertiesDisplay::positionRow(PropertyEditor& row, int y, int width, bool isLast)
{
    // The row height is a minimum: with 24 set, a row preferring 23 gets 24 and one preferring 60
    // keeps 60.
    const auto h = juce::jmax(row.getPreferredSize().y, rowHeight);
    row.setBounds({0, y, width, h});

    if ((row.getFlags() & PropertyEditor::hasLabel) == 0)
    {
        row.setLabelBounds({});
        row.setEditorBounds({0, y, width, h});
    }
    else if (row.hasFullWidthLabel())
    {
        row.setLabelBounds({0, y, width, h});
    }
    else
    {
        row.setLabelBounds({0, y, labelWidth, h});
        // positionRows has already widened the column for this row, so the editor gets at least
        // its preferred width.
        row.setEditorBounds({labelWidth, y, width - labelWidth, h});
    }

    // Returns where the next item may start, before the caller adds its own one-pixel gap.
    return y + h + row.getSpaceBelow() + (isLast ? 3 : 0);
}
