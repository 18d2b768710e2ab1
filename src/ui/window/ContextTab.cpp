/*
 * Keeps two views of the open module in step: the page's editor, built by the factory, and the
 * properties source that the sidebar reads. Both listen to the open module separately, so neither
 * relies on the other being told first. On a change the page rebuilds its content, while the
 * source swaps its provider and broadcasts to its own listeners.
 */
#include "ui/window/ContextTab.h"

#include "patch/descriptors/TypeId.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/Operator.h"
#include "patch/operators/SubComponentFactory.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetProviders.h"
#include "widgets/properties/PropertiesSourceList.h"

/** Holds the factory's controller and shows its editor over the whole page. */
class ContextTab::Content : public juce::Component
{
public:
    explicit Content(std::unique_ptr<SubComponentController> made) : controller(std::move(made))
    {
        if (auto* editor = controller->getComponent())
            addAndMakeVisible(editor);
    }

    juce::Component* getEditor() const { return controller->getComponent(); }

    void resized() override
    {
        if (auto* editor = controller->getComponent())
            editor->setBounds(getLocalBounds());
    }

private:
    // As a member this is destroyed before the Component base, so the editor that goes with it can
    // still detach from a living parent.
    std::unique_ptr<SubComponentController> controller;
};

//==============================================================================
ContextTab::ContextPropertiesSource::ContextPropertiesSource(ui::OpenModule& open, SheetLookup& lookup)
    : PropertiesSource(sourceName), openModule(open), sheets(lookup)
{
    take(openModule.getModule());
    openModule.addListener(this);
}

ContextTab::ContextPropertiesSource::~ContextPropertiesSource()
{
    openModule.removeListener(this);
}

void ContextTab::ContextPropertiesSource::broadcasterChanged(Broadcaster&)
{
    take(openModule.getModule());
}

void ContextTab::ContextPropertiesSource::take(Operator* m)
{
    // The same module again keeps its provider and sends no broadcast, so the source's listeners
    // are not disturbed.
    if (m == module)
        return;

    // Module and provider are both set before the broadcast, so a listener asking for either gets
    // the new pair. Closing the module is broadcast too, with a null provider.
    module = m;
    provider = m != nullptr ? makeModuleProvider(*m, sheets) : nullptr;
    broadcast();
}

//==============================================================================
ContextTab::ContextTab(SubComponentFactory& subComponents, PropertiesDisplayController& controller,
                       PropertiesSourceList& sourceList, ui::OpenModule& open, SheetLookup& sheets)
    : factory(subComponents), propertiesController(controller), sources(sourceList),
      source(std::make_unique<ContextPropertiesSource>(open, sheets)), openModule(open)
{
    sources.add(source.get());
    // A press inside the module's editor selects the page's source as well as one on the page itself.
    addMouseListener(this, true);
    openModule.addListener(this);
    updateContent();
}

ContextTab::~ContextTab()
{
    // The sidebar must not be left pointing at a source that goes with the page.
    if (propertiesController.getSource() == source.get())
        propertiesController.setSource(nullptr);
    sources.remove(source.get());
    // Listening ends before the content goes, so no change can build a new editor during the
    // teardown.
    openModule.removeListener(this);
    removeMouseListener(this);
    content.reset();
    source.reset();
}

void ContextTab::selectPropertiesSource()
{
    propertiesController.setSource(source.get());
}

juce::Component* ContextTab::getContentEditor() const noexcept
{
    return content != nullptr ? content->getEditor() : nullptr;
}

void ContextTab::mouseDown(const juce::MouseEvent&)
{
    selectPropertiesSource();
}

void ContextTab::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(emptyColour));
}

void ContextTab::resized()
{
    if (content != nullptr)
        content->setBounds(getLocalBounds());
}

void ContextTab::broadcasterChanged(Broadcaster&)
{
    updateContent();
    // New content starts with empty bounds and the page's own size has not changed, so the layout
    // has to be run by hand.
    resized();
}

void ContextTab::updateContent()
{
    auto* m = openModule.getModule();
    // Type 0 stands for no module and matches neither branch below, so a null m is not
    // dereferenced. The first test is a range: type 3 lies within 1 to 4 and gets a sequencer, 5
    // gets the arpeggiator, and 6 leaves made null.
    const operators::TypeId type = m != nullptr ? m->getType() : 0;

    std::unique_ptr<SubComponentController> made;
    if (type >= operators::types::monoStepSequencer && type <= operators::types::gridStepSequencer)
        made = factory.createSequencerController(*m);
    else if (type == operators::types::arpeggiator)
        made = factory.createArpeggiatorController(*m);

    if (made == nullptr)
    {
        content.reset();
        return;
    }

    // Always a new editor, also for the same module: the old one goes with its controller.
    content = std::make_unique<Content>(std::move(made));
    addAndMakeVisible(*content);
}
