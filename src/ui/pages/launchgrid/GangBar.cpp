/*
 * Lays out one header per scene in a horizontal strip and routes the mouse to a current state
 * object. Model broadcasts, resizing and scrolling all end in updateRows, which matches the
 * headers to the model's scenes and places them from the scroll offset. The hit tests add up the
 * same scene sizes from the same offset, so they agree with what is on screen. Headers let clicks
 * through to the bar, which passes them to the current state and returns to the selection state
 * after each release. Deleting and adding scenes are only requested from the grid's listeners.
 */
#include "ui/pages/launchgrid/GangBar.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "patterns/PLRow.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>

namespace pattern
{

namespace
{

constexpr int deleteCommand = 0;
const juce::Colour headerText{0xfff0f0f0};

} // namespace

//==============================================================================
GangBar::RowComp::RowComp(GangBar& b, std::shared_ptr<PLRow> s)
    : scene(std::move(s)), bar(b), selectedCells(b.selectedCells)
{
    // Column -1 beside a scene's id stands for the header itself in the selection.
    selected = selectedCells.contains({scene->getId(), -1});
    mapping = std::make_unique<controller::SimpleMapping>(*this, bar.model.makeTag(scene->getId(), -1),
                                                          bar.mappings, bar.shortcuts);
    deleteButton = component::makeCloseButton();
    deleteButton->addListener(this);
    // Clicks fall through the header to the bar, whose states handle them, while the delete button
    // still receives its own.
    setInterceptsMouseClicks(false, true);
    selectedCells.addListener(this);
    scene->addListener(this);
    updateTooltip();
    bar.shortcuts.addListener(this);
}

GangBar::RowComp::~RowComp()
{
    bar.shortcuts.removeListener(this);
    deleteButton->removeListener(this);
    // The header shares ownership of the scene, so it can still unregister here after the model
    // has dropped the scene.
    scene->removeListener(this);
    selectedCells.removeListener(this);
    deleteButton.reset();
    mapping.reset();
}

void GangBar::RowComp::updateTooltip()
{
    deleteButton->setTooltip(keyboard::appendKeyDescription("Delete this scene", bar.shortcuts, "edit--delete"));
}

void GangBar::RowComp::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    const auto w = getWidth(), h = getHeight();
    g.fillAll(theme->getColour(selected ? 16 : 2));

    const auto colour = scene->getColour();
    g.setGradientFill(juce::ColourGradient(colour, 0.0f, 0.0f, Theme::hoverShade(colour), 0.0f, 4.0f, false));
    g.fillRect(0, 0, w - 1, 4);
    g.setColour(theme->getColour(0));
    g.fillRect(0, 4, w, 1);

    bar.icons.draw(g, IconSet::play, juce::Rectangle<int>(4, std::min(h, 3) + 6, 11, 11).toFloat(), headerText);

    // Together the tests ask for a width above 52. A header 53 wide and 24 high gives the name 11
    // pixels across, from y 6 and 16 high.
    if (w > 37 && w - 42 > 10)
    {
        g.setColour(headerText);
        g.setFont(FontHolder::getInstance()->getBoldFont());
        const auto top = std::min(h, 4) + 2;
        g.drawText(scene->getName(), 22, top, w - 42, std::max(0, h - std::min(h, 4) - 4),
                   juce::Justification::centredLeft, false);
    }

    g.setColour(theme->getColour(0));
    g.fillRect(w - std::min(w, 1), 0, std::min(w, 1), h);
}

void GangBar::RowComp::paintOverChildren(juce::Graphics& g)
{
    mapping->paintOverlay(g);
}

void GangBar::RowComp::resized()
{
    // At 33 wide the button covers x 11 to 30. At 32 or less it leaves the header altogether, and
    // hasDeleteButton goes by that parent link.
    if (getWidth() > 32)
    {
        if (deleteButton->getParentComponent() != this)
            addAndMakeVisible(*deleteButton);

        deleteButton->setBounds(getWidth() - 22, 5, 20, 20);
    }
    else if (deleteButton->getParentComponent() == this)
    {
        removeChildComponent(deleteButton.get());
    }
}

void GangBar::RowComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &selectedCells)
    {
        const auto now = selectedCells.contains({scene->getId(), -1});

        // The selection broadcasts changes to other cells too, so the header repaints only when
        // its own state flips.
        if (now != selected)
        {
            selected = now;
            repaint();
        }
    }
    else if (&source == scene.get())
    {
        repaint();
    }
    else if (&source == &bar.shortcuts)
    {
        updateTooltip();
    }
}

void GangBar::RowComp::pushButtonClicked(mivo::PushButton* button)
{
    // Only a release over the button deletes; posting lets the button finish before this header may go.
    if (button == deleteButton.get())
        postCommandMessage(deleteCommand);
}

void GangBar::RowComp::handleCommandMessage(int id)
{
    if (id != deleteCommand)
        return;

    // The request names only the grid, so the scene must be in the selection before the listeners
    // are called.
    selectedCells.add({scene->getId(), -1}, true);
    // The lambda holds the grid and not this header, which may be destroyed when a listener
    // removes the scene.
    auto& grid = bar.grid;
    bar.listeners.call([&grid](LaunchGrid::Listener& l) { l.deleteRequested(grid); });
}

//==============================================================================
GangBar::GangBar(LaunchGrid::Model& m, LaunchGrid& g, LaunchGrid::ListenerList& l, IconSet& i, SelectedCells& s,
                 FocussedCell& f, controller::LocalMappings& lm, keyboard::Shortcuts& sc)
    : model(m), selectedCells(s), focussedCell(f), mappings(lm), listeners(l), grid(g), icons(i), shortcuts(sc)
{
    contents = std::make_unique<juce::Component>();
    contents->setInterceptsMouseClicks(false, true);
    addButton = component::makeAddButton();
    setOpaque(true);
    setWantsKeyboardFocus(true);
    contents->addAndMakeVisible(*addButton);
    addButton->addListener(this);
    addAndMakeVisible(*contents);
    model.addListener(this);
    // The mouse handlers and scrolled use currentState without a null check, so it has to be set
    // before the first event.
    states = createGangBarStates(*this);
    currentState = states.selection.get();
    updateAddButtonTooltip();
    shortcuts.addListener(this);
}

GangBar::~GangBar()
{
    shortcuts.removeListener(this);
    addButton->removeListener(this);
    model.removeListener(this);
    // Destroying the states also takes a drop marker from an unfinished drag off the grid. The
    // headers go next, while contents, their parent, still exists.
    states = {};
    rows.clear();
    addButton.reset();
    contents.reset();
}

void GangBar::updateAddButtonTooltip()
{
    addButton->setTooltip(keyboard::appendKeyDescription("Add a new scene", shortcuts, "arrangement--add-scene"));
}

// Brings the headers in line with the model in four steps: drop those whose scene is gone, add
// missing ones, sort into model order, then place them. Headers of surviving scenes are kept,
// along with their listeners and mappings.
void GangBar::updateRows()
{
    std::vector<int> ids;

    for (int i = 0; i < model.getNumRows(); ++i)
        ids.push_back(model.getRowId(i));

    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const std::unique_ptr<RowComp>& r)
                              { return std::find(ids.begin(), ids.end(), r->getScene().getId()) == ids.end(); }),
               rows.end());

    for (auto id : ids)
    {
        auto scene = model.getRow(id);

        if (scene == nullptr)
            continue;

        if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return &r->getScene() == scene.get(); }))
            continue;

        auto header = std::make_unique<RowComp>(*this, scene);
        contents->addAndMakeVisible(*header);
        rows.push_back(std::move(header));
    }

    const auto indexOf = [&ids](int id)
    {
        auto found = std::find(ids.begin(), ids.end(), id);
        return found == ids.end() ? -1 : (int)(found - ids.begin());
    };

    // New headers were appended at the end, so the model's order has to be restored before
    // positions are added up.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b)
                     {
                         const auto ia = indexOf(a->getScene().getId()), ib = indexOf(b->getScene().getId());
                         return ia >= 0 && ib >= 0 && ia < ib;
                     });

    // With offset 0 and sizes 100 and 80, the first header gets x 0 and width 101, the second x
    // 101 and width 80. The extra pixel goes to the first only, x ends at 180 and the add button
    // starts at 184.
    int x = offset;
    const auto h = getHeight();

    for (size_t j = 0; j < rows.size(); ++j)
    {
        const auto size = rows[j]->getScene().getSize();
        rows[j]->setBounds(x + (j > 0 ? 1 : 0), 0, size + (j == 0 ? 1 : 0), h);
        x += size;
    }

    addButton->setBounds(x + 4, (contents->getHeight() - 22) / 2, 22, 22);
}

void GangBar::scrolled(int newOffset)
{
    if (newOffset == offset)
        return;

    offset = newOffset;
    updateRows();
    // Comes after the new offset is stored, because a row drag places its marker by gapPosition,
    // which starts from it.
    currentState->visibleAreaChanged();
}

// Header bounds are relative to contents, which fills the bar from 0, 0, so they serve as bar
// coordinates unchanged.
std::optional<juce::Rectangle<int>> GangBar::findHeaderBounds(int sceneId) const
{
    for (auto& header : rows)
        if (header->getScene().getId() == sceneId)
            return header->getBounds();

    return std::nullopt;
}

// Sizes 100 and 80 at offset 0 put the edges at 100 and 180, so x 98 to 102 gives 0 and x 178 to
// 182 gives 1. Where two zones overlap the left scene wins.
int GangBar::splitterAt(int x) const
{
    int edge = offset;

    for (int i = 0; i < model.getNumRows(); ++i)
    {
        auto scene = model.getRow(model.getRowId(i));
        edge += scene != nullptr ? scene->getSize() : 0;

        if (x >= edge - 2 && x <= edge + 2)
            return i;
    }

    return -1;
}

// The switch comes at a scene's middle. With sizes 100 and 80 at offset 0, x 49 gives 0, x 50 to
// 139 gives 1 and x 140 gives 2, the gap after the last scene.
int GangBar::insertIndexAt(int x) const
{
    int x0 = offset;
    const auto n = model.getNumRows();

    for (int i = 0; i < n; ++i)
    {
        auto scene = model.getRow(model.getRowId(i));
        const auto size = scene != nullptr ? scene->getSize() : 0;

        if (x < x0 + size / 2)
            return i;

        x0 += size;
    }

    return n;
}

// An index at or past the number of scenes gives the right end of the last one.
int GangBar::gapPosition(int index) const
{
    int x = offset;

    for (int i = 0; i < index && i < model.getNumRows(); ++i)
        if (auto scene = model.getRow(model.getRowId(i)))
            x += scene->getSize();

    return x;
}

GangBar::RowComp* GangBar::headerAt(juce::Point<int> position) const
{
    for (auto& header : rows)
        if (header->getBounds().contains(position))
            return header.get();

    return nullptr;
}

juce::Rectangle<int> GangBar::playArea(const RowComp& header)
{
    // x 2 to 16 and y 4 to 18, both inclusive.
    return juce::Rectangle<int>(2, 4, 15, 15) + header.getPosition();
}

void GangBar::mouseMove(const juce::MouseEvent& e)
{
    currentState->mouseMove(e);
}

void GangBar::mouseDown(const juce::MouseEvent& e)
{
    currentState->mouseDown(e);
}

void GangBar::mouseDrag(const juce::MouseEvent& e)
{
    currentState->mouseDrag(e);
    const auto inGrid = e.getEventRelativeTo(&grid).getPosition();
    auto* viewport = grid.getImpl().viewport.get();

    if (viewport != nullptr && grid.getLocalBounds().contains(inGrid))
    {
        const auto p = e.getEventRelativeTo(viewport).getPosition();

        // Once the view scrolls, repeated drag events are requested, so scrolling goes on while
        // the pointer rests near the edge.
        if (viewport->autoScroll(p.x, p.y, 20, 10))
            beginDragAutoRepeat(30);
    }
}

void GangBar::mouseUp(const juce::MouseEvent& e)
{
    currentState->mouseUp(e);
    // Reset only after the release is delivered, so that the state which took the press or drag
    // can finish it.
    currentState = states.selection.get();
}

void GangBar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(7));
}

void GangBar::resized()
{
    // Must precede updateRows, which centres the add button by the height of contents.
    contents->setBounds(0, 0, getWidth(), getHeight());
    updateRows();
}

bool GangBar::keyPressed(const juce::KeyPress& key)
{
    // Returning false leaves the key for other components to handle.
    if (!shortcuts.matches("edit--select-all", key))
        return false;

    std::set<CellId> scenes;

    for (auto& header : rows)
        scenes.insert({header->getScene().getId(), -1});

    selectedCells.set(scenes);
    return true;
}

void GangBar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &model)
        updateRows();
    else if (&source == &shortcuts)
        updateAddButtonTooltip();
}

void GangBar::pushButtonClicked(mivo::PushButton* button)
{
    if (button == addButton.get())
        listeners.call([this](LaunchGrid::Listener& l) { l.addRowRequested(grid); });
}

} // namespace pattern
