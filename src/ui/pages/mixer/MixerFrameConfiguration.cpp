/*
 * Keeps the page's copy of the view switches in step with the document's settings in both
 * directions. A toggle on the page is written through to the section, and a change made elsewhere
 * comes back through broadcasterChanged; both end in a broadcast to the page's parts.
 */
#include "ui/pages/mixer/MixerFrameConfiguration.h"

#include "foundation/settings/Dictionary.h"
#include "patch/settings/MixerSettings.h"

MixerFrame::Configuration::Configuration(Dictionary& browser, MixerSettings& settings,
                                         std::function<void()> modified)
    : browserSettings(browser), mixerSettings(settings), markModified(std::move(modified))
{
    browserVisible = browserSettings.getBool("visible", true);
    copyFromSettings();
    mixerSettings.addListener(this);
}

MixerFrame::Configuration::~Configuration()
{
    mixerSettings.removeListener(this);
    // The only place the visibility is stored; until then setBrowserVisible changes just the
    // field.
    browserSettings.setBool("visible", browserVisible);
}

void MixerFrame::Configuration::copyFromSettings()
{
    // The browser's visibility and the "fits" fields are left alone, as they do not come from the
    // document.
    showSends = mixerSettings.isShowSends();
    showIo = mixerSettings.isShowIo();
    showChannelStrip = mixerSettings.isShowChannelStrip();
    showMaster = mixerSettings.isShowMaster();
}

void MixerFrame::Configuration::broadcasterChanged(Broadcaster& source)
{
    if (&source != &mixerSettings)
        return;
    copyFromSettings();
    broadcast();
}

void MixerFrame::Configuration::setShow(bool& field, bool on, void (MixerSettings::*setter)(bool))
{
    // Turning sends on from off writes the field, the section and the modified mark; a second call
    // with true stops here and leaves the document unmarked.
    if (field == on)
        return;
    field = on;
    // The section's own broadcast copies the same values back, harmlessly.
    (mixerSettings.*setter)(on);
    // The callback may be empty, and calling an empty std::function would throw.
    if (markModified)
        markModified();
    broadcast();
}

void MixerFrame::Configuration::setShowSends(bool on)
{
    setShow(showSends, on, &MixerSettings::setShowSends);
}

void MixerFrame::Configuration::setShowIo(bool on)
{
    setShow(showIo, on, &MixerSettings::setShowIo);
}

void MixerFrame::Configuration::setShowChannelStrip(bool on)
{
    setShow(showChannelStrip, on, &MixerSettings::setShowChannelStrip);
}

void MixerFrame::Configuration::setShowMaster(bool on)
{
    setShow(showMaster, on, &MixerSettings::setShowMaster);
}

void MixerFrame::Configuration::setBrowserVisible(bool on)
{
    if (browserVisible == on)
        return;
    browserVisible = on;
    broadcast();
}
