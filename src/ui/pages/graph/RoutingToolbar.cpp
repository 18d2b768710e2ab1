/*
 * Builds the toolbar and keeps it in step with the state it controls. A user action goes one way:
 * a button, slider or radio callback writes to the settings, the palette prefs, the transaction
 * flag or the debugger, or asks the canvas to act. Changes come back the other way through
 * broadcasterChanged(), which reads the sender again and updates the matching controls, so a
 * change made elsewhere shows here too. The toolbar keeps no copy of these values; the objects it
 * refers to hold them and have to outlive it.
 */
#include "ui/pages/graph/RoutingToolbar.h"

#include "foundation/notification/BroadcastFlag.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/LexicalConverters.h"
#include "patch/dataflow/Debugger.h"
#include "patch/settings/RackSettings.h"
#include "ui/library/BuildingBlocksPanelPrefs.h"
#include "ui/pages/graph/BreadcrumbsController.h"
#include "ui/pages/graph/OptionsDialog.h"
#include "ui/pages/panel/CanvasViewKeys.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/Breadcrumbs.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/layout/RowLayoutComp.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/properties/EditorBase.h"

namespace
{
// The side of the square buttons in pixels, and the height of the zoom group, its slider and the
// crumbs, so the whole row shares one height inside the 30 px strip.
constexpr int buttonSize = 22;

// "will be not be" and "cables nodes" are the tooltips' wording as users know it.
constexpr CanvasButtonTip transactionTip{"graph--start-or-complete-transaction",
                                   "%BOLD%Start or complete a transaction.\n\n%NORMAL%Any graph changes made "
                                   "during a transaction will be not be "
                                   "committed until the transaction is completed."};
constexpr CanvasButtonTip debugTip{"debugger--toggle", "Enable or disable debug mode"};
constexpr CanvasButtonTip nodeEditTip{
    "graph--node-edit-mode",
    "%BOLD%Node Edit Mode\n\n%NORMAL%Manually edit cables nodes for custom routings."};
constexpr CanvasButtonTip cableEditTip{"graph--cable-edit-mode",
                                 "%BOLD%Cable Edit Mode\n\n%NORMAL%Select cables as single curves."};
} // namespace

// The services' transactionFlag, debugger and shortcuts are dereferenced here, so they must be set
// before the page builds its toolbar. The services' editor is first needed when a push button is
// clicked.
RoutingFrame::Toolbar::Toolbar(RoutingFrame& owner, library::BuildingBlocksPanelPrefs& preferences)
    : page(owner), prefs(preferences), settings(owner.getServices().settings),
      transactionFlag(*owner.getServices().transactionFlag), debugger(*owner.getServices().debugger),
      shortcuts(*owner.getServices().shortcuts),
      palette(component::makeSvgToggleButton("plugin/left-properties.svg")),
      transaction(component::makeSvgToggleButton("plugin/freeze.svg", juce::Colour(0xffff8a65))),
      debug(component::makeSvgToggleButton("plugin/debug.svg", juce::Colour(0xff26a69a))),
      addSeparator(std::make_unique<SeperatorComp>()), add(component::makeAddButton()),
      crumbs(std::make_unique<Breadcrumbs>()), zoomGroup(std::make_unique<RowLayoutComp>()),
      zoomLeft(std::make_unique<SeperatorComp>()), searchIcon(component::makeSearchIcon()),
      zoom(component::makeFlatSlider(lexical::normalPercent(), 40)),
      zoomRight(std::make_unique<SeperatorComp>()),
      options(component::makeSvgPushButton("plugin/visual_properties.svg")),
      lock(component::makeLockToggleButton()), grid(component::makeGridToggleButton()),
      modeSeparator(std::make_unique<SeperatorComp>()),
      cableEdit(component::makeSvgRadioButton("plugin/cable-edit.svg", cableModeGroup, 0)),
      nodeEdit(component::makeSvgRadioButton("plugin/cable-node.svg", cableModeGroup, 1))
{
    // The controller works on *crumbs, so it is made here in the body, once the crumbs exist.
    crumbsController = std::make_unique<BreadcrumbsController>(settings, owner.getServices().patch, *crumbs);
    crumbsController->addListener(this);

    // JUCE doesn't draw what lies behind an opaque component, so paint() has to fill the whole
    // strip.
    setOpaque(true);
    // The range and step are in place before followSettings() hands the slider the stored zoom.
    zoom->setMinimum(RackSettings::minZoom, false);
    zoom->setMaximum(RackSettings::maxZoom, false);
    zoom->setInterval(RackSettings::zoomStep, false);
    zoom->setDefaultValue(1.0);
    zoom->setTooltip("Set the magnification level of the graph");
    // The controls take their first states from the models before the toolbar listens to any of
    // them, so filling them in can't run the callbacks below and write back to the models.
    followSettings();
    palette->setToggleState(prefs.isVisible(), false);
    transaction->setToggleState(transactionFlag.get(), false);
    debug->setToggleState(debugger.isEnabled(), false);

    crumbs->setColour(Breadcrumbs::normalColour, getStyleColour(7));
    crumbs->setColour(Breadcrumbs::hoverColour, getStyleColour(8));
    crumbs->setColour(Breadcrumbs::currentColour, getStyleColour(5));
    crumbs->setUnderlineColour(getStyleColour(4));
    crumbs->setFocusColour(getStyleColour(3));
    crumbs->setFont(FontHolder::getInstance()->getSemiboldFont().withHeight(fontSizeForStep(1)));

    add->addListener(this);
    options->addListener(this);
    for (auto* toggle : {palette.get(), transaction.get(), debug.get(), lock.get(), grid.get()})
        toggle->addListener(this);
    zoom->addListener(this);
    cableEdit->addListener(this);
    nodeEdit->addListener(this);
    // From here on the toolbar is registered with objects that live longer than it does. Each
    // addListener() needs its removeListener() in the destructor.
    transactionFlag.addListener(this);
    debugger.addListener(this);
    settings.addListener(this);
    prefs.addListener(this);
    shortcuts.addListener(this);

    // The zoom group is a row of its own inside the main row: a separator at each end, the search
    // icon, and the slider stretching over what is left of the group's fixed 260 px.
    auto& group = zoomGroup->getLayout();
    group.setMargins(0);
    group.add(zoomLeft.get(), RowLayout::ItemSpec(1, 20));
    group.add(searchIcon.get(), RowLayout::ItemSpec(14, 14).setGapAfter(2));
    group.add(zoomRight.get(), RowLayout::ItemSpec(1, 20).setFromEnd(true));
    group.add(zoom.get(), RowLayout::ItemSpec(0, buttonSize).setStretch(true).setGapBefore(2));
    for (auto* c : std::initializer_list<juce::Component*>{zoomLeft.get(), searchIcon.get(), zoomRight.get(),
                                                           zoom.get()})
        zoomGroup->addAndMakeVisible(c);

    // The two helpers pick the end of the row an item is laid out from. The crumbs are the one
    // stretching item, so they take up changes in the page's width while the buttons and the zoom
    // group keep their sizes.
    const auto left = [](int w, int h) { return RowLayout::ItemSpec(w, h); };
    const auto right = [](int w, int h) { return RowLayout::ItemSpec(w, h).setFromEnd(true); };
    row.setStartMargin(10);
    row.setEndMargin(8);
    row.add(palette.get(), left(buttonSize, buttonSize));
    row.add(transaction.get(), left(buttonSize, buttonSize));
    row.add(debug.get(), left(buttonSize, buttonSize));
    row.add(addSeparator.get(), left(1, 20));
    row.add(add.get(), left(buttonSize, buttonSize));
    row.add(options.get(), right(buttonSize, buttonSize));
    row.add(lock.get(), right(buttonSize, buttonSize));
    row.add(grid.get(), right(buttonSize, buttonSize));
    row.add(modeSeparator.get(), right(1, 20));
    row.add(nodeEdit.get(), right(buttonSize, buttonSize));
    row.add(cableEdit.get(), right(buttonSize, buttonSize));
    row.add(zoomGroup.get(), right(260, buttonSize));
    row.add(crumbs.get(), left(100, buttonSize).setStretch(true));
    // The row only positions components; to be drawn and clicked they must also be children of the
    // toolbar. A new control therefore goes into both the row and this list.
    for (auto* c : std::initializer_list<juce::Component*>{
             palette.get(), transaction.get(), debug.get(), addSeparator.get(), add.get(), options.get(),
             lock.get(), grid.get(), modeSeparator.get(), nodeEdit.get(), cableEdit.get(), zoomGroup.get(),
             crumbs.get()})
        addAndMakeVisible(c);
    setTooltips();
}

// Unregisters from everything the constructor registered with. A model left out would later call
// into a destroyed toolbar.
RoutingFrame::Toolbar::~Toolbar()
{
    shortcuts.removeListener(this);
    debugger.removeListener(this);
    crumbsController->removeListener(this);
    transactionFlag.removeListener(this);
    nodeEdit->removeListener(this);
    cableEdit->removeListener(this);
    prefs.removeListener(this);
    settings.removeListener(this);
    zoom->removeListener(this);
    for (auto* toggle : {palette.get(), transaction.get(), debug.get(), lock.get(), grid.get()})
        toggle->removeListener(this);
    options->removeListener(this);
    add->removeListener(this);
    // The controller refers to the crumbs, so it goes while they still exist.
    crumbsController.reset();
}

// Runs once in the constructor and again on each broadcast of the settings, so it sets every
// control that depends on them, whichever setting changed.
void RoutingFrame::Toolbar::followSettings()
{
    // Edit mode 0 is the locked graph, so the lock button shows the opposite of editable. Locking
    // also disables adding modules and transactions, while the other controls stay usable.
    const bool editable = settings.getEditMode() != 0;
    lock->setToggleState(!editable, false);
    grid->setToggleState(settings.isSnapToGrid(), false);
    add->setEnabled(editable);
    transaction->setEnabled(editable);
    // Mode 0 selects cableEdit and other values select nodeEdit, in line with the button ids 0 and
    // 1 given in the constructor.
    if (settings.getCableEditMode() != 0)
        nodeEdit->selectInGroup(false);
    else
        cableEdit->selectInGroup(false);
    zoom->setValue(settings.getZoom(), false);
}

// Runs again when the shortcuts broadcast, because the texts depend on the current key bindings.
// The options button has a fixed text.
void RoutingFrame::Toolbar::setTooltips()
{
    setCanvasButtonTip(*palette, shortcuts, canvastips::palette);
    setCanvasButtonTip(*transaction, shortcuts, transactionTip);
    setCanvasButtonTip(*debug, shortcuts, debugTip);
    setCanvasButtonTip(*add, shortcuts, canvastips::add);
    setCanvasButtonTip(*lock, shortcuts, canvastips::lock);
    setCanvasButtonTip(*grid, shortcuts, canvastips::snap);
    setCanvasButtonTip(*nodeEdit, shortcuts, nodeEditTip);
    setCanvasButtonTip(*cableEdit, shortcuts, cableEditTip);
    options->setTooltip("Show the graph settings");
}

void RoutingFrame::Toolbar::crumbChosen(int levelId)
{
    page.getRack().showLevel(levelId);
}

void RoutingFrame::Toolbar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(15));
}

void RoutingFrame::Toolbar::resized()
{
    row.layOut(getLocalBounds());
}

void RoutingFrame::Toolbar::pushButtonClicked(mivo::PushButton* button)
{
    // The editor is dereferenced for either button, so it must be set before the first click.
    auto& editor = *page.getServices().editor;
    auto& main = editor.getMainComponent();
    if (button == options.get())
    {
        auto dialog = rack::makeOptionsDialog(settings, page.getServices().actions);
        // Button bounds are converted to the main component's coordinates, since the hover box is
        // placed within that component and not within the toolbar.
        const auto area = main.getLocalArea(options.get(), options->getLocalBounds());
        const auto target = HoverBox::placeNear(&main, area, dialog->getWidth(), dialog->getHeight());
        // release() gives up the dialog, so its width and height are read above, while the pointer
        // still holds it.
        editor.showHoverBox(dialog.release(), target, 1);
    }
    else if (button == add.get())
        page.getRack().showQuickDialogNear(main.getLocalArea(add.get(), add->getLocalBounds()), {});
}

// Each branch only writes to the model behind its button. Side effects, such as disabling the add
// button after locking, follow from the model's broadcast. The lock button is inverted here too:
// on stores edit mode 0, off stores 1.
void RoutingFrame::Toolbar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == palette.get())
        prefs.setVisible(on);
    else if (button == transaction.get())
        transactionFlag.set(on);
    else if (button == debug.get())
        debugger.setEnabled(on);
    else if (button == lock.get())
        settings.setEditMode(on ? 0 : 1);
    else if (button == grid.get())
        settings.setSnapToGrid(on);
}

void RoutingFrame::Toolbar::rotaryValueChanged(AbstractRotary*, double value)
{
    settings.setZoom(value);
}

void RoutingFrame::Toolbar::radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId)
{
    // The button id is passed on as the mode itself: 0 for cables, 1 for nodes. Changing the ids
    // in the constructor would change what gets stored.
    if (groupId == cableModeGroup)
        page.getServices().setCableEditMode(buttonId);
}

// One callback serves five senders and tells them apart by address. A newly observed object needs
// a branch here as well as its registration.
void RoutingFrame::Toolbar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &settings)
        followSettings();
    else if (&source == &prefs)
        palette->setToggleState(prefs.isVisible(), false);
    else if (&source == &transactionFlag)
        transaction->setToggleState(transactionFlag.get(), false);
    else if (&source == &debugger)
        debug->setToggleState(debugger.isEnabled(), false);
    else if (&source == &shortcuts)
        setTooltips();
}
