#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace transform
{

/**
    The options panel of a transform. It broadcasts whenever the user changes
    one of its controls; the editor then stores getSettings() under the
    transform's name. Restoring with setSettings() never broadcasts. The
    editor's transform panel sizes it. The panels themselves are the GUI's
    (ui/sheets/transforms, see setSettingsDialogMaker). Message thread.
*/
class TransformSettingsDialog : public juce::Component, public Broadcaster
{
public:
    /** Shows the stored options; null leaves the controls as they are. */
    virtual void setSettings(const juce::XmlElement* settings) = 0;

    /** The current options as a new "Options" element. */
    virtual std::unique_ptr<juce::XmlElement> getSettings() const = 0;
};

} // namespace transform
