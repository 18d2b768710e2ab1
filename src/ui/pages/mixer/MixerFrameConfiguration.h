#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/MixerFrame.h"

#include <functional>

/**
    The mixer page's view state: whether the browser pane is shown (kept in
    the page's "browser" settings as "visible"), which optional rows are
    wanted (copied from the document's MixerSettings, and again whenever the
    section broadcasts) and which fit the body's height (written by the body's
    layout). Whoever changes a field broadcasts; the toolbar, the body and the
    contents listen. Message thread.
*/
class MixerFrame::Configuration : public Broadcaster, private Broadcaster::Listener
{
public:
    /** Reads "visible" (default true) from the browser group; both must outlive the configuration. */
    Configuration(Dictionary& browserSettings, MixerSettings& mixerSettings,
                  std::function<void()> markModified = {});
    /** Writes browserVisible back as "visible". */
    ~Configuration() override;

    /** The four row toggles: writes the field and the section, marks the document modified and broadcasts,
        when the value differs; no undo step. */
    void setShowSends(bool on);
    void setShowIo(bool on);
    void setShowChannelStrip(bool on);
    void setShowMaster(bool on);
    /** Broadcasts when the value differs; the preset is not touched. */
    void setBrowserVisible(bool on);

    MixerSettings& getMixerSettings() noexcept { return mixerSettings; }

    bool browserVisible = true;
    bool showSends = false;
    bool showIo = false;
    bool showChannelStrip = true;
    bool showMaster = true;
    bool inputRowFits = false;
    bool sendsRowFits = false;
    bool stripsRowFits = false;
    bool outputRowFits = false;

private:
    void broadcasterChanged(Broadcaster& source) override;
    void copyFromSettings();
    void setShow(bool& field, bool on, void (MixerSettings::*setter)(bool));

    Dictionary& browserSettings;
    MixerSettings& mixerSettings;
    std::function<void()> markModified;

    JUCE_DECLARE_NON_COPYABLE(Configuration)
};
