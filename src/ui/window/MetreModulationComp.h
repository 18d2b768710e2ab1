#pragma once

#include "core/transport/TransportInfoSource.h"
#include "foundation/notification/Broadcaster.h"
#include "timing/time/Signature.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/perframe/PerFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ActionHandler;
class EditorBase;
class Metre;
class MetroTextLabel;
class MetronomeSettings;
class SyncButton;
class TempoComponent;
class TickDisplay;
class TimeSignatureComponent;
class TransportSettings;
namespace mivo
{
class SvgComp;
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo

/**
    The musical time in the top bar: tempo, time signature and position, each
    editable where the program owns it, with a lock icon where it does not.
    The standalone program adds the external-sync switch, the metronome
    switch and the button of the metronome popup; the plug-in has the
    internal-sync switch instead. Switch edits are undoable settings changes;
    switches follow their settings without making actions. 328 × 48
    standalone, 318 × 48 in the plug-in. Message thread.
*/
class MetreModulationComp : public juce::Component,
                            public Broadcaster::Listener,
                            public mivo::ToggleButton::Listener,
                            public mivo::PushButton::Listener
{
public:
    /** Everything must outlive the panel; the editor shows the metronome popup and gives the key bindings. */
    MetreModulationComp(Metre& metre, transport::TransportInfoSource& transport,
                        metre::SignatureSource& signatures, PerFrame& perFrame, MetronomeSettings& metronome,
                        TransportSettings& transportSettings, ActionHandler& actions, EditorBase& editor);
    ~MetreModulationComp() override;

    SyncButton& getExternalSyncButton() noexcept { return *externalSync; }
    SyncButton& getInternalSyncButton() noexcept { return *internalSync; }
    mivo::SvgToggleButton& getMetronomeButton() noexcept { return *metronomeButton; }
    mivo::SvgPushButton& getOptionsButton() noexcept { return *optionsButton; }
    TempoComponent& getTempoField() noexcept { return *tempoField; }
    TimeSignatureComponent& getNumeratorField() noexcept { return *numeratorField; }
    TimeSignatureComponent& getDenominatorField() noexcept { return *denominatorField; }
    TickDisplay& getPositionField() noexcept { return *positionField; }
    mivo::SvgComp& getTempoLock() noexcept { return *tempoLock; }
    mivo::SvgComp& getSignatureLock() noexcept { return *signatureLock; }

    void broadcasterChanged(Broadcaster& source) override;
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void pushButtonClicked(mivo::PushButton* button) override;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void updateTooltips();
    void updateLocks();

    Metre& metre;
    MetronomeSettings& metronome;
    TransportSettings& transportSettings;
    ActionHandler& actions;
    EditorBase& editor;
    const bool standalone;

    std::unique_ptr<MetroTextLabel> bpmCaption, sigCaption, positionCaption, separator;
    std::unique_ptr<mivo::SvgToggleButton> metronomeButton;
    std::unique_ptr<mivo::SvgPushButton> optionsButton;
    std::unique_ptr<SyncButton> externalSync, internalSync;
    std::unique_ptr<TempoComponent> tempoField;
    std::unique_ptr<TimeSignatureComponent> numeratorField, denominatorField;
    std::unique_ptr<TickDisplay> positionField;
    std::unique_ptr<mivo::SvgComp> tempoLock, signatureLock;

    JUCE_DECLARE_NON_COPYABLE(MetreModulationComp)
};
