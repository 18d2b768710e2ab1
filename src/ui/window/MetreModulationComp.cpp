/*
 * Builds the strip of tempo, time signature and position, and keeps its switches and lock icons in
 * step with the settings. The children are made whichever wrapper runs, but a switch that belongs
 * to the other wrapper is not added. A click on a switch goes through toggleStateChanged() to an
 * action that writes the setting; a broadcast from the settings comes back through
 * broadcasterChanged(), which sets the switch from the stored value. The metre and the transport
 * settings both lead to updateLocks().
 */
#include "ui/window/MetreModulationComp.h"

#include "core/WrapperType.h"
#include "core/transport/MetreEditability.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "ui/header/HeaderFactories.h"
#include "ui/header/MetroTextLabel.h"
#include "ui/header/TempoComponent.h"
#include "ui/header/TickDisplay.h"
#include "ui/header/TimeSignatureComponent.h"
#include "ui/window/MetronomeSettingsPanel.h"
#include "ui/window/SyncButton.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/properties/EditorBase.h"

namespace
{
// The caption gets its final size here, measured from its own font and text, so resized() has only
// to place its right edge.
std::unique_ptr<MetroTextLabel> makeCaption(const juce::String& text)
{
    auto label = std::make_unique<MetroTextLabel>();
    label->setFont(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-3)));
    label->setColour(juce::Colour(0xff92a2d4));
    label->setText(text);
    label->setSize(label->getTextWidth(), label->getTextHeight());
    return label;
}

std::unique_ptr<mivo::SvgComp> makeLockIcon()
{
    auto icon = std::make_unique<mivo::SvgComp>(loadIcon("plugin/follow.svg", juce::Colour(0xffefc300)));
    icon->setSize(12, 12);
    return icon;
}

const juce::String externalSyncTip =
    "%BOLD%Enable or disable syncing to an external MIDI clock.\n\nIf enabled, Tavrelion will sync to MIDI "
    "clock messages from external MIDI sources. Synchronisation sources can be selected in the "
    "synchonisation "
    "page of the preferences dialog.";
const juce::String internalSyncTip = "%BOLD%Enable or disable internal sync.\n\nIf internal sync is enabled, "
                                     "Tavrelion will use its own Timeline "
                                     "meter. If it is disabled, the host's meter will be used.";
const juce::String tempoLockTip = "%BOLD%Tempo locked.\n\nThe tempo is locked because Tavrelion is either "
                                  "following the tempo of an external "
                                  "host, or using the tempo map as defined in the timeline window.";
const juce::String signatureLockTip =
    "%BOLD%Time signature locked.\n\nThe time signature is locked because Tavrelion is either following the "
    "time signature of an external host, or using the time signature map as defined in the timeline window.";
} // namespace

// The switches take their first values before the listeners are registered, so building the panel
// raises no action. The transport, signatures and perFrame arguments are passed on to the fields
// and not kept here.
MetreModulationComp::MetreModulationComp(Metre& songMetre, transport::TransportInfoSource& transport,
                                         metre::SignatureSource& signatures, PerFrame& perFrame,
                                         MetronomeSettings& metronomeSettings,
                                         TransportSettings& transportSection, ActionHandler& actionHandler,
                                         EditorBase& editorBase)
    : metre(songMetre), metronome(metronomeSettings), transportSettings(transportSection),
      actions(actionHandler), editor(editorBase), standalone(isStandaloneWrapper())
{
    bpmCaption = makeCaption("BPM");
    sigCaption = makeCaption("SIG");
    positionCaption = makeCaption("POSITION");
    separator = std::make_unique<MetroTextLabel>();
    separator->setFont(FontHolder::getInstance()->getTypeface("deja-vu-sans-mono").withHeight(18.0f));
    separator->setColour(juce::Colours::white);
    separator->setText("/");
    separator->setJustification(juce::Justification::centred);

    metronomeButton = component::makeSvgToggleButton("framework/metronome.svg", juce::Colour(0xffefc300),
                                                     juce::Colour(0xff808880));
    optionsButton = component::makeSvgPushButton("plugin/options-drop.svg");
    const auto syncFont = FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-2));
    externalSync = std::make_unique<SyncButton>("EXT", syncFont);
    internalSync = std::make_unique<SyncButton>("INT", syncFont);
    tempoField = component::makeTempoComponent(metre, signatures, perFrame, actions);
    numeratorField =
        component::makeTimeSignatureComponent(true, metre, signatures, perFrame, actions, transportSettings);
    denominatorField =
        component::makeTimeSignatureComponent(false, metre, signatures, perFrame, actions, transportSettings);
    positionField = std::make_unique<TickDisplay>(metre, transport, signatures, perFrame);
    tempoLock = makeLockIcon();
    signatureLock = makeLockIcon();

    updateTooltips();

    // The switches of the other wrapper stay without a parent and so never appear, yet they must
    // exist: updateTooltips(), resized() and the getters dereference them without a check.
    if (standalone)
    {
        addAndMakeVisible(*externalSync);
        addAndMakeVisible(*metronomeButton);
        addAndMakeVisible(*optionsButton);
    }
    else
        addAndMakeVisible(*internalSync);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             tempoLock.get(), bpmCaption.get(), tempoField.get(), signatureLock.get(), sigCaption.get(),
             numeratorField.get(), separator.get(), denominatorField.get(), positionCaption.get(),
             positionField.get()})
        addAndMakeVisible(*child);

    metronomeButton->setToggleState(metronome.isEnabled(), false);
    externalSync->setToggleState(transportSettings.isExternalSync(), false);
    internalSync->setToggleState(transportSettings.isInternalSync(), false);

    metronome.addListener(this);
    transportSettings.addListener(this);
    metronomeButton->addListener(this);
    optionsButton->addListener(this);
    externalSync->addListener(this);
    internalSync->addListener(this);
    editor.getShortcuts().addListener(this);

    // Numbering starts at 1 because JUCE reads 0 as no explicit order. Buttons without a parent
    // use up numbers too, which leaves harmless gaps: the tempo field has 5 in both wrappers.
    int order = 1;
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             externalSync.get(), internalSync.get(), metronomeButton.get(), optionsButton.get(),
             tempoField.get(), numeratorField.get(), denominatorField.get(), positionField.get()})
        child->setExplicitFocusOrder(order++);

    // addAndMakeVisible() has just made both locks visible, so this call must follow it to hide
    // those whose field can be edited.
    updateLocks();
    metre.addListener(this);

    // Comes last because setSize() runs resized(), which dereferences the children.
    setSize(standalone ? 328 : 318, 48);
}

// The metre, the settings and the shortcuts outlive the panel, so a registration left behind would
// have them call a destroyed object.
MetreModulationComp::~MetreModulationComp()
{
    metre.removeListener(this);
    editor.getShortcuts().removeListener(this);
    internalSync->removeListener(this);
    externalSync->removeListener(this);
    optionsButton->removeListener(this);
    metronomeButton->removeListener(this);
    transportSettings.removeListener(this);
    metronome.removeListener(this);
}

void MetreModulationComp::updateTooltips()
{
    auto& keys = editor.getShortcuts();
    externalSync->setTooltip(
        keyboard::appendKeyDescription(externalSyncTip, keys, "transport--toggle-ext-sync"));
    metronomeButton->setTooltip(keyboard::appendKeyDescription("Enable or disable the audio metronome", keys,
                                                               "transport--toggle-metronome"));
    optionsButton->setTooltip("Show the metronome options");
    internalSync->setTooltip(
        keyboard::appendKeyDescription(internalSyncTip, keys, "transport--toggle-int-sync"));
    tempoLock->setTooltip(tempoLockTip);
    signatureLock->setTooltip(signatureLockTip);
}

// In the plug-in the tempo lock is shown whatever the metre says, because standalone is false
// there and the metre is not even asked. The signature lock depends on the metre and on internal
// sync, so a change of either has to lead here.
void MetreModulationComp::updateLocks()
{
    const bool tempoEditable = standalone && isTempoEditableInApp(metre);
    const bool signatureEditable = isMetreEditableInApp(metre, transportSettings.isInternalSync());
    tempoLock->setVisible(!tempoEditable);
    signatureLock->setVisible(!signatureEditable);
}

// One callback serves four broadcasters, told apart by address. The last branch stands for the
// shortcuts, so a fifth broadcaster needs its own branch before it or it would merely refresh the
// tooltips.
void MetreModulationComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &metronome)
        metronomeButton->setToggleState(metronome.isEnabled(), false);
    else if (&source == &transportSettings)
    {
        externalSync->setToggleState(transportSettings.isExternalSync(), false);
        internalSync->setToggleState(transportSettings.isInternalSync(), false);
        updateLocks();
    }
    else if (&source == &metre)
        updateLocks();
    else
        updateTooltips();
}

void MetreModulationComp::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    // The lambdas capture these local references and so hold the settings objects. Naming the
    // members inside them would capture this instead, and an undo after the panel's end would go
    // through a dead pointer.
    auto& settingsOfMetronome = metronome;
    auto& settingsOfTransport = transportSettings;

    if (button == metronomeButton.get())
        changeSetting<bool>(
            on, [&settingsOfMetronome] { return settingsOfMetronome.isEnabled(); },
            [&settingsOfMetronome](bool v) { settingsOfMetronome.setEnabled(v); }, actions);
    else if (button == externalSync.get())
        changeSetting<bool>(
            on, [&settingsOfTransport] { return settingsOfTransport.isExternalSync(); },
            [&settingsOfTransport](bool v) { settingsOfTransport.setExternalSync(v); }, actions);
    else if (button == internalSync.get())
        changeSetting<bool>(
            on, [&settingsOfTransport] { return settingsOfTransport.isInternalSync(); },
            [&settingsOfTransport](bool v) { settingsOfTransport.setInternalSync(v); }, actions);
}

void MetreModulationComp::pushButtonClicked(mivo::PushButton* button)
{
    if (button != optionsButton.get())
        return;

    // The popup sets its own size of 280 × 60 in its constructor, so only the position is replaced
    // here. The metronome button ends at y 45, and 4 more gives (2, 49), just below this 48 pixel
    // strip; getLocalArea() turns that into the main component's coordinates.
    auto panel = std::make_unique<MetronomeSettingsPanel>(metronome, actions);
    const auto below = metronomeButton->getBounds().getBottomLeft().translated(0, 4);
    const auto target = editor.getMainComponent().getLocalArea(this, panel->getBounds().withPosition(below));
    // release() gives the popup away, so the target has to be computed before it.
    editor.showHoverBox(panel.release(), target, 0);
}

void MetreModulationComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1a1a28));
}

// x0 is the left edge of the slash, and the musical fields hang on it. Standalone it is 148: tempo
// 44 to 108, numerator 116 to 148, slash 148 to 164, denominator 164 to 188, position 196 to 322.
// The plug-in shifts all of these left by 10, as it is 10 pixels narrower.
void MetreModulationComp::resized()
{
    const int x0 = standalone ? 148 : 138;
    const int xp = standalone ? 322 : 312;

    // The two sync switches share one place, as just one of them is ever added to the strip.
    externalSync->setBounds(6, 4, 32, 16);
    internalSync->setBounds(6, 4, 32, 16);
    metronomeButton->setBounds(2, 21, 24, 24);
    optionsButton->setBounds(26, 32, 16, 12);
    tempoField->setBounds(x0 - 104, 24, 64, 18);
    numeratorField->setBounds(x0 - 32, 24, 32, 18);
    separator->setBounds(x0, 24, 16, 18);
    denominatorField->setBounds(x0 + 16, 24, 24, 18);
    positionField->setBounds(x0 + 48, 24, 126, 18);

    // Captions end flush with their fields: standalone BPM at 108, SIG at 188 and POSITION at 322.
    // The locks sit 2 pixels after their captions, so a caption must be moved before its lock.
    bpmCaption->setTopRightPosition(x0 - 40, 6);
    tempoLock->setBounds(bpmCaption->getRight() + 2, 6, 12, 12);
    sigCaption->setTopRightPosition(x0 + 40, 6);
    signatureLock->setBounds(sigCaption->getRight() + 2, 6, 12, 12);
    positionCaption->setTopRightPosition(xp, 6);
}
