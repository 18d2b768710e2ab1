/*
 * Sets up the editor's outer frame and passes requests on to the plugin core and to the content
 * component. The content is built around an initially empty main component, and showMainContent
 * and showFullWindowView are forwarded to it. Action handling, shortcuts, files and settings come
 * from the core, which the editor refers to but does not own. The remaining methods have empty
 * bodies or return fixed values, apart from paint, which fills the background.
 */
#include "editor/window/EditorBaseImpl.h"

#include "editor/header/ProgramNameComponent.h"
#include "foundation/files/FileSystemImpl.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/lookandfeel/HeaderComponent.h"

// Skeleton: every body below is completed with the editor frame.

EditorBaseImpl::EditorBaseImpl(PluginCore& owner, logging::InstanceLog* log, const Options& opts)
    : juce::AudioProcessorEditor(owner), core(owner), instanceLog(log), options(opts), processor(owner)
{
    perFrame = std::make_unique<PerFrame>();
    // The main component must exist before the content, which is constructed with a reference to
    // it. Only the content is added to the editor here.
    mainComponent = std::make_unique<juce::Component>();
    content = std::make_unique<ui::FullWindowContent>(*mainComponent);
    addAndMakeVisible(*content);
}

EditorBaseImpl::~EditorBaseImpl() = default;

// The core is itself the action handler, so callers reach it directly through that interface.
ActionHandler& EditorBaseImpl::getActionHandler() { return core; }
keyboard::Shortcuts& EditorBaseImpl::getShortcuts() { return core.getShortcuts(); }
// Dereferences the core's pointer, so the core must have a file system by the time this is called.
filesystem::FileSystem& EditorBaseImpl::getFileSystem() { return *core.getFileSystem(); }
juce::PropertySet* EditorBaseImpl::getSettings() { return core.getSettings(); }
void EditorBaseImpl::markModified() {}
void EditorBaseImpl::clearModified() {}
void EditorBaseImpl::flushAsyncUpdates() {}
void EditorBaseImpl::notifyMidiInputActivity() {}
void EditorBaseImpl::notifyMidiOutputActivity() {}
void EditorBaseImpl::showMainContent() { content->showMainContent(); }
void EditorBaseImpl::showFullWindowView(std::shared_ptr<juce::Component> view) { content->showFullWindowView(view); }
void EditorBaseImpl::cancelAllModalComponents() {}
std::unique_ptr<Widget> EditorBaseImpl::createWidget(int, int, int, const std::vector<int>&, int, int, bool) { return {}; }
std::unique_ptr<Widget> EditorBaseImpl::createWidgetIn(juce::Component*, int, int, const std::vector<int>&, int, int, bool) { return {}; }
int EditorBaseImpl::nextWidgetId() { return 0; }
void EditorBaseImpl::updatePresetNameDisplay() {}
void EditorBaseImpl::doRequestLoadPreset(const juce::String&, bool) {}
void EditorBaseImpl::doRequestNewPreset() {}
void EditorBaseImpl::showOptions() {}
void EditorBaseImpl::changeListenerCallback(juce::ChangeBroadcaster*) {}
void EditorBaseImpl::broadcasterChanged(Broadcaster&) {}
void EditorBaseImpl::asyncBroadcasterChanged(AsyncBroadcaster&) {}
void EditorBaseImpl::parameterChanged(int, float) {}
void EditorBaseImpl::timerCallback() {}
// An opaque, nearly black grey: full alpha and 16 of 255 in red, green and blue.
void EditorBaseImpl::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff101010)); }
void EditorBaseImpl::resized() {}
void EditorBaseImpl::handleCommandMessage(int) {}
bool EditorBaseImpl::isStandalone() { return false; }
void EditorBaseImpl::walkMidiListeners(void (MidiIoIndicatorListener::*)()) {}
