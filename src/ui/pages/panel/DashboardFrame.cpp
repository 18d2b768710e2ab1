/*
 * Builds the panel page: a toolbar on top, below it an optional palette of library items with a
 * splitter, and the canvas inside a scrolling viewport. The settings and the palette prefs are the
 * shared state: buttons and keys write to them, while the toolbar and the frame both listen and
 * bring themselves up to date. keyPressed() lets view and selection commands through, but holds
 * back edits unless the page is editable. New items come from the palette, a key, the quick add
 * dialog or a file, and resolveInsertionTarget() says where they go.
 */
#include "ui/pages/panel/DashboardFrame.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/FragmentImport.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "mappings/LocalMappings.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/DashboardSettings.h"
#include "ui/pages/panel/CanvasViewKeys.h"
#include "ui/pages/panel/DashboardPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/layout/RowLayoutComp.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <set>

namespace panel
{
namespace
{
constexpr int buttonSize = 22;

constexpr CanvasButtonTip parentTip{"dashboard--select-parent", "Move selection to parent"};
constexpr CanvasButtonTip childTip{"dashboard--select-child", "Move selection to child"};
constexpr CanvasButtonTip previousTip{"dashboard--select-prev-sibling", "Move selection to previous sibling"};
constexpr CanvasButtonTip nextTip{"dashboard--select-next-sibling", "Move selection to next sibling"};
} // namespace

//==============================================================================
DashboardFrame::Toolbar::Toolbar(DashboardFrame& owner, const DashboardServices& s)
    : frame(owner), services(s), zoomGroup(std::make_unique<RowLayoutComp>()),
      zoomLeft(std::make_unique<SeperatorComp>()), zoomRight(std::make_unique<SeperatorComp>()),
      zoomIcon(component::makeSearchIcon()), zoom(component::makeFlatSlider(lexical::normalPercent(), 40)),
      paletteSeparator(std::make_unique<SeperatorComp>()),
      palette(component::makeSvgToggleButton("plugin/left-properties.svg", getStyleColour(9),
                                             getStyleColour(11))),
      lock(component::makeLockToggleButton()), snap(component::makeGridToggleButton()),
      add(component::makeAddButton()), parent(component::makeSvgPushButton("plugin/parent-arrow.svg")),
      child(component::makeSvgPushButton("plugin/child-arrow.svg")),
      previous(component::makeSvgPushButton("plugin/previous.svg")),
      next(component::makeSvgPushButton("plugin/next.svg"))
{
    // Range and step are set before followSettings() puts the value in, and the listeners are
    // attached only after that, so the first fill of the controls is not reported back to the
    // settings.
    zoom->setMinimum(DashboardSettings::minZoom, false);
    zoom->setMaximum(DashboardSettings::maxZoom, false);
    zoom->setInterval(DashboardSettings::zoomStep, false);
    zoom->setDefaultValue(1.0);
    zoom->setTooltip("Set the magnification level of the panel");
    followSettings();

    auto& group = zoomGroup->getLayout();
    group.setMargins(0);
    group.add(zoomLeft.get(), RowLayout::ItemSpec(1, 20).setGaps(0));
    group.add(zoomIcon.get(), RowLayout::ItemSpec(14, 14).setGapBefore(0).setGapAfter(2));
    group.add(zoomRight.get(), RowLayout::ItemSpec(1, 20).setGaps(0).setFromEnd(true));
    group.add(zoom.get(), RowLayout::ItemSpec(0, buttonSize).setStretch(true).setGapBefore(2).setGapAfter(0));
    for (auto* c :
         std::initializer_list<juce::Component*>{zoomLeft.get(), zoomIcon.get(), zoomRight.get(), zoom.get()})
        zoomGroup->addAndMakeVisible(c);

    row.setStartMargin(10);
    row.setEndMargin(8);
    row.add(palette.get(), RowLayout::ItemSpec(buttonSize, buttonSize).setGaps(6));
    row.add(paletteSeparator.get(), RowLayout::ItemSpec(1, 20).setGaps(6));
    row.add(add.get(), RowLayout::ItemSpec(buttonSize, buttonSize).setGaps(6));
    const auto atEnd = [](int w, int h) { return RowLayout::ItemSpec(w, h).setGaps(6).setFromEnd(true); };
    row.add(lock.get(), atEnd(buttonSize, buttonSize));
    row.add(snap.get(), atEnd(buttonSize, buttonSize));
    row.add(zoomGroup.get(), atEnd(260, buttonSize));
    row.add(next.get(), atEnd(buttonSize, buttonSize));
    row.add(parent.get(), atEnd(buttonSize, buttonSize));
    row.add(child.get(), atEnd(buttonSize, buttonSize));
    row.add(previous.get(), atEnd(buttonSize, buttonSize));
    for (auto* c : std::initializer_list<juce::Component*>{
             palette.get(), paletteSeparator.get(), add.get(), lock.get(), snap.get(), zoomGroup.get(),
             next.get(), parent.get(), child.get(), previous.get()})
        addAndMakeVisible(c);

    setTooltips();
    palette->addListener(this);
    lock->addListener(this);
    snap->addListener(this);
    for (auto* b : {add.get(), parent.get(), child.get(), previous.get(), next.get()})
        b->addListener(this);
    zoom->addListener(this);
    services.settings.addListener(this);
    services.shortcuts.addListener(this);
    frame.getPalettePrefs().addListener(this);
}

// Undoes the registrations made in the constructor. It asks the frame for the palette prefs, so
// the toolbar has to be destroyed while those prefs still exist.
DashboardFrame::Toolbar::~Toolbar()
{
    frame.getPalettePrefs().removeListener(this);
    services.shortcuts.removeListener(this);
    services.settings.removeListener(this);
    zoom->removeListener(this);
    for (auto* b : {add.get(), parent.get(), child.get(), previous.get(), next.get()})
        b->removeListener(this);
    snap->removeListener(this);
    lock->removeListener(this);
    palette->removeListener(this);
}

// The lock is the inverse of editing: edit mode 0 shows it on and disables the add button. All
// controls are refreshed together, whichever value changed, so callers need not know what did.
void DashboardFrame::Toolbar::followSettings()
{
    lock->setToggleState(services.settings.getEditMode() == 0, false);
    add->setEnabled(services.settings.getEditMode() != 0);
    palette->setToggleState(frame.getPalettePrefs().isVisible(), false);
    snap->setToggleState(services.settings.isSnapToGrid(), false);
    zoom->setValue(services.settings.getZoom(), false);
}

void DashboardFrame::Toolbar::setTooltips()
{
    const auto& keys = services.shortcuts;
    setCanvasButtonTip(*palette, keys, canvastips::palette);
    setCanvasButtonTip(*add, keys, canvastips::add);
    setCanvasButtonTip(*lock, keys, canvastips::lock);
    setCanvasButtonTip(*snap, keys, canvastips::snap);
    setCanvasButtonTip(*parent, keys, parentTip);
    setCanvasButtonTip(*child, keys, childTip);
    setCanvasButtonTip(*previous, keys, previousTip);
    setCanvasButtonTip(*next, keys, nextTip);
}

void DashboardFrame::Toolbar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.shortcuts)
        setTooltips();
    else
        followSettings();
}

// Only writes the new state to the prefs or the settings. The page reacts through its own
// listeners, just as it does when a key changes the same value. Switching the lock on stores edit
// mode 0, switching it off stores 1.
void DashboardFrame::Toolbar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == palette.get())
        frame.getPalettePrefs().setVisible(on);
    else if (button == lock.get())
        services.settings.setEditMode(on ? 0 : 1);
    else if (button == snap.get())
        services.settings.setSnapToGrid(on);
}

void DashboardFrame::Toolbar::pushButtonClicked(mivo::PushButton* button)
{
    auto& canvas = frame.getDashboard();
    if (button == add.get())
    {
        // The target is worked out at the click, so it follows the current insertion point. The
        // button's bounds are relative to the toolbar and are converted to the frame, which is
        // passed along as the space the anchor is measured in.
        const auto target = resolveInsertionTarget(services.settings, services.patch);
        canvas.showQuickAddDialog({}, target.parentId, target.position, frame,
                                  frame.getLocalArea(this, add->getBounds()));
    }
    else if (button == previous.get())
        canvas.selectPreviousSibling();
    else if (button == next.get())
        canvas.selectNextSibling();
    else if (button == parent.get())
        canvas.selectParent();
    else if (button == child.get())
        canvas.selectChild();
}

void DashboardFrame::Toolbar::rotaryValueChanged(AbstractRotary*, double value)
{
    services.settings.setZoom(value);
}

void DashboardFrame::Toolbar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(15));
}

void DashboardFrame::Toolbar::resized()
{
    row.layOut(getLocalBounds());
}

//==============================================================================
DashboardFrame::DashboardFrame(const DashboardServices& s)
    : services(s), propertiesSource(s.moduleProperties != nullptr
                                        ? makeDashboardPropertiesSource(*s.moduleProperties, s.settings)
                                        : nullptr),
      pageSettings(s.pageSettings != nullptr ? *s.pageSettings : ownSettings),
      paletteSettings(pageSettings.getGroup("palette")),
      paletteLayout(1, 1, paletteSettings.getInt("width", minimumPaletteWidth), 0, minimumPaletteWidth),
      prefs(pageSettings),
      palette(s.library != nullptr
                  ? library::BuildingBlocksPanel::create(paletteSettings, *s.library, prefs, &onlyPanels)
                  : nullptr),
      dashboard(std::make_unique<Dashboard>(s))
{
    // Several parts are optional: without a library there is no palette, without module properties
    // no properties source, and without page settings ownSettings is used. This is why the palette
    // and the source are tested for null before they are used.
    if (propertiesSource != nullptr && services.propertiesSources != nullptr)
        services.propertiesSources->add(propertiesSource.get());
    container.addAndMakeVisible(*dashboard);
    dashboard->setContext(this);
    toolbar = std::make_unique<Toolbar>(*this, services);
    // Passing false leaves ownership with the frame: the viewport must not delete the container,
    // which is a member here.
    viewport.setViewedComponent(&container, false);
    addAndMakeVisible(*toolbar);
    addAndMakeVisible(viewport);
    applyZoom();
    services.settings.addListener(this);
    prefs.addListener(this);
    paletteBar.addListener(this);
    if (palette != nullptr)
        palette->addListener(this);
    // Passing true makes the events of nested children arrive too, which is how a click anywhere
    // on the page reaches mouseDown().
    addMouseListener(this, true);
}

DashboardFrame::~DashboardFrame()
{
    // The sidebar is cleared only if it still shows this page's source, so a source set by someone
    // else stays. This has to happen while propertiesSource is still alive.
    if (services.sidebar != nullptr && propertiesSource != nullptr &&
        services.sidebar->getSource() == propertiesSource.get())
        services.sidebar->setSource(nullptr);
    if (services.propertiesSources != nullptr)
        services.propertiesSources->remove(propertiesSource.get());
    removeMouseListener(this);
    if (palette != nullptr)
        palette->removeListener(this);
    paletteBar.removeListener(this);
    prefs.removeListener(this);
    services.settings.removeListener(this);
    // The canvas loses its context, and the viewport and the container let go of their children,
    // before the members themselves are destroyed. None of them is then left pointing at a
    // component that has gone.
    dashboard->setContext(nullptr);
    viewport.setViewedComponent(nullptr, false);
    container.removeChildComponent(dashboard.get());
}

void DashboardFrame::applyZoom()
{
    dashboard->setTransform(juce::AffineTransform::scale((float)services.settings.getZoom()));
    fitContainer();
    dashboard->updateSize();
}

// A transform does not alter getWidth() and getHeight(), so the zoom has to be multiplied in here.
// A canvas of 800 x 600 at zoom 1.5 needs a container of 1200 x 900 for the viewport to scroll
// over all of it.
void DashboardFrame::fitContainer()
{
    const double zoom = services.settings.getZoom();
    container.setSize((int)(zoom * dashboard->getWidth()), (int)(zoom * dashboard->getHeight()));
}

void DashboardFrame::broadcasterChanged(Broadcaster& source)
{
    if (&source == &prefs)
    {
        // A new layout is needed only if the wanted visibility differs from what was last laid
        // out; other changes of the prefs end here. A change of the settings, by contrast, applies
        // the zoom again whatever it was about.
        if (prefs.isVisible() != paletteShown)
            layOutContent();
        return;
    }
    applyZoom();
}

juce::Component* DashboardFrame::getShownPalette() const
{
    return paletteShown ? palette.get() : nullptr;
}

void DashboardFrame::layOutContent()
{
    const auto area = getLocalBounds().withTrimmedTop(std::min(getHeight(), toolbarHeight));
    // The wish to see the palette is not enough: it also needs a palette to exist and an area
    // wider than minimumPaletteWidth. The prefs are not changed in a narrow window, so the palette
    // comes back at the next layout with enough room.
    paletteShown = palette != nullptr && prefs.isVisible() && area.getWidth() > minimumPaletteWidth;
    if (paletteShown)
    {
        addAndMakeVisible(*palette);
        addAndMakeVisible(paletteBar);
        paletteLayout.setBounds(area);
        paletteLayout.layOut(palette.get(), &paletteBar, &viewport);
    }
    else
    {
        if (palette != nullptr)
            removeChildComponent(palette.get());
        removeChildComponent(&paletteBar);
        viewport.setBounds(area);
    }
    // In edit mode 1 the canvas size is updated after each layout; otherwise only while it has no
    // holders or no width.
    if (services.settings.getEditMode() == 1 || dashboard->getHolders().empty() || dashboard->getWidth() == 0)
        dashboard->updateSize();
}

void DashboardFrame::splitterDragged(SplitterBar*, int requestedPosition)
{
    // A request below hidePaletteBelow hides the palette but leaves the wanted width alone, so the
    // palette can return at its earlier width.
    const bool show = requestedPosition >= hidePaletteBelow;
    if (show)
        paletteLayout.setWantedFromRequest(requestedPosition);
    prefs.setVisible(show);
    // Needed besides setVisible(): a drag that only changes the width leaves the visibility as it
    // was, and broadcasterChanged() does no layout for that.
    layOutContent();
}

void DashboardFrame::fragmentActivated(library::BuildingBlocksPanel&, const library::LibFragment* fragment)
{
    if (fragment == nullptr || services.settings.getEditMode() == 0)
        return;
    const auto target = resolveInsertionTarget(services.settings, services.patch);
    dashboard->createFromLibrary(*fragment, target.parentId, target.position);
}

void DashboardFrame::resized()
{
    const auto area = getLocalBounds();
    toolbar->setBounds(area.withHeight(std::min(area.getHeight(), toolbarHeight)));
    layOutContent();
}

bool DashboardFrame::isEditable() const
{
    return services.settings.getEditMode() != 0 && !services.mappings.isMappingMode();
}

// The order of the branches matters. Commands above the isEditable() test also work on a locked
// page or in mapping mode; those below it need an editable one. A branch that falls out of the
// chain returns true and uses up the key, even if it had nothing to do. Returning false lets the
// key travel on to the parent component.
bool DashboardFrame::keyPressed(const juce::KeyPress& key)
{
    auto& keys = services.shortcuts;
    auto& settings = services.settings;
    auto& canvas = *dashboard;

    if (applyCanvasViewKey(keys, key, settings))
        return true;
    if (keys.matches("edit--copy", key))
        canvas.copy();
    else if (keys.matches("edit--select-all", key))
        canvas.selectAll();
    else if (keys.matches("dashboard--select-parent", key))
        return canvas.selectParent();
    else if (keys.matches("dashboard--select-child", key))
        return canvas.selectChild();
    else if (keys.matches("dashboard--select-prev-sibling", key))
        return canvas.selectPreviousSibling();
    else if (keys.matches("dashboard--select-next-sibling", key))
        return canvas.selectNextSibling();
    else if (keys.matches("modules--locate-in-graph", key))
    {
        if (!services.selection.isEmpty() && services.locateInGraph)
            services.locateInGraph(services.selection.get(services.selection.size() - 1));
    }
    else if (keys.matches("file--export", key))
        exportSelection();
    else if (keys.matches("graph--toggle-object-palette", key))
        prefs.setVisible(!prefs.isVisible());
    else if (!isEditable())
        return false;
    else if (keys.matches("edit--paste", key))
        canvas.paste();
    else if (keys.matches("edit--cut", key))
    {
        // Copying comes first, because removeFromPanel() clears the selection that copy() reads.
        // Cut items leave the panel but stay in the patch.
        canvas.copy();
        canvas.removeFromPanel();
    }
    else if (keys.matches("edit--duplicate", key))
        canvas.duplicate();
    else if (keys.matches("edit--delete", key))
        canvas.removeFromPanel();
    else if (keys.matches("modules--bring-to-front", key))
        setStackingOrder(true);
    else if (keys.matches("modules--send-to-back", key))
        setStackingOrder(false);
    else if (keys.matches("file--import", key))
    {
        const auto target = resolveInsertionTarget(settings, services.patch);
        importFromFile(target.parentId, target.position);
    }
    else
        return addFromKey(key);
    return true;
}

// Handles the keys no command took. A key bound to a library item creates that item, unless it has
// no panel or cannot go into the target. An unbound letter or digit opens the quick add dialog
// with that character as its search text, so pressing k starts a search for k. Other unbound keys
// are left unhandled.
bool DashboardFrame::addFromKey(const juce::KeyPress& key)
{
    const auto target = resolveInsertionTarget(services.settings, services.patch);
    auto* item = services.library != nullptr
                     ? library::findFragmentForKey(services.shortcuts, key, *services.library)
                     : nullptr;
    if (item == nullptr)
    {
        const auto c = key.getTextCharacter();
        if (!juce::CharacterFunctions::isLetterOrDigit(c))
            return false;
        dashboard->showQuickAddDialog(juce::String::charToString(c), target.parentId, target.position);
        return true;
    }
    if (!item->hasPanel() || !item->canCreateIn(target.parentId))
        return false;
    dashboard->createFromLibrary(*item, target.parentId, target.position);
    return true;
}

void DashboardFrame::importFromFile(int parentId, juce::Point<int> at)
{
    // The chooser is a member because launchAsync() returns at once and the object has to live
    // until the callback has run.
    chooser =
        std::make_unique<juce::FileChooser>("Import module(s)", services.fragmentsFolder, "*.frag", true);
    // The page may be closed while the dialog is open; the safe pointer is then null. A cancelled
    // dialog yields an empty file, which fails existsAsFile(). Parent and position are captured by
    // value, so the import goes to the target chosen when the dialog was opened.
    juce::Component::SafePointer<DashboardFrame> self(this);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [self, parentId, at](const juce::FileChooser& chosen)
                         {
                             if (self != nullptr && chosen.getResult().existsAsFile())
                                 self->importFile(chosen.getResult(), parentId, at);
                         });
}

bool DashboardFrame::importFile(const juce::File& file, int parentId, juce::Point<int> at)
{
    const auto alert = services.alert ? module::FailureAlert(services.alert) : module::FailureAlert(nullptr);
    dashboard->grabKeyboardFocus();
    // Tested before loadFileAsString(), so an oversized file is not read into memory. The message
    // goes to the alert from the services if there is one, else to showFailureAlert().
    if (module::isFragmentFileTooLarge(file))
    {
        const juce::String message =
            "Fragment could not be instantiated because the file is larger than 16 MiB.";
        if (alert)
            alert(message);
        else
            module::showFailureAlert(message);
        return false;
    }

    module::Placement placement;
    placement.onPanel = true;
    placement.hasPanelPosition = true;
    placement.panelX = at.x;
    placement.panelY = at.y;
    const auto result = module::importFragment(
        file.loadFileAsString(), parentId, placement, services.patch, services.lanes, services.playlist,
        services.actions, services.selection, services.cables, alert, file.getFileNameWithoutExtension());
    if (result.inserted && result.hasPanelArea)
        dashboard->scrollToShow(parentId, result.panelArea);
    return result.inserted;
}

// Hands over only the outermost selected operators: with macro 3 and its item 5 both selected, the
// set is {3}. Unlike copying, this does not filter by what is shown on the panel. With no callback
// or no id left, nothing happens.
void DashboardFrame::exportSelection()
{
    const auto& ids = services.selection.getSelectionSubject();
    std::set<int> top;
    for (const int id : ids)
    {
        auto* op = services.patch.findOperator(id);
        bool inner = false;
        for (auto* p = op != nullptr ? op->getParent() : nullptr; p != nullptr && !inner; p = p->getParent())
            inner = services.selection.contains(p->getId());
        if (op != nullptr && !inner)
            top.insert(id);
    }
    if (!top.empty() && services.exportModules)
        services.exportModules(top);
}

void DashboardFrame::pageShown()
{
    if (services.sidebar != nullptr && propertiesSource != nullptr)
        services.sidebar->setSource(propertiesSource.get());
}

void DashboardFrame::mouseDown(const juce::MouseEvent&)
{
    pageShown();
}

void DashboardFrame::mouseUp(const juce::MouseEvent& e)
{
    // Clicks on children arrive here as well, through the mouse listener; only one on the frame
    // itself clears the selection.
    if (e.eventComponent == this)
        services.selection.clear();
}

void DashboardFrame::setStackingOrder(bool toFront)
{
    const auto& ids = services.selection.getSelectionSubject();
    if (ids.empty())
        return;

    // The order is set separately for each parent, so the selection is split by level. Selected
    // items in macro 9 and on the top level give the parents {0, 9} and two actions, which go into
    // one compound and are performed together.
    std::set<int> parents;
    for (const int id : ids)
        if (auto* op = services.patch.findOperator(id))
            parents.insert(op->getParentId());

    auto compound = std::make_shared<CompoundAction>();
    for (const int parentId : parents)
    {
        if (parentId != 0 && services.patch.findOperator(parentId) == nullptr)
            continue;
        auto& level = services.patch.getOperatorsIn(parentId);
        std::set<int> chosen;
        for (auto* op : level)
            if (services.selection.contains(op->getId()))
                chosen.insert(op->getId());
        // Moving to the front passes the size of the level as the target, which counts the chosen
        // items too; moving to the back passes 0.
        if (!chosen.empty())
            compound->add(makeSetOpsZAction(services.patch, chosen, parentId, toFront ? level.size() : 0));
    }
    if (compound->size() > 0)
        services.actions.performAction(makeNotifyAction(services.patch.getZOrderBroadcaster(), compound),
                                       false);
}

} // namespace panel
