/*
 * Holds four independent visibility flags for the mixer window, which are saved with the document.
 * Each change goes through a setter, and the section is its own broadcaster, so a view listens to
 * it directly.
 */
#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Section.h"

/** The document section "MixerSettings": which parts the mixer window shows. Message thread. */
class MixerSettings : public Section, public Broadcaster
{
public:
    bool isShowIo() const noexcept { return showIo; }
    void setShowIo(bool value);
    bool isShowSends() const noexcept { return showSends; }
    void setShowSends(bool value);
    bool isShowChannelStrip() const noexcept { return showChannelStrip; }
    void setShowChannelStrip(bool value);
    bool isShowMaster() const noexcept { return showMaster; }
    void setShowMaster(bool value);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    /* Clearing leaves the flags as they are. */
    void doClear() override {}

    /* These starting values are repeated in doLoad and doSetDefault, so change them in all three
       places. */
    bool showIo = false;
    bool showSends = false;
    bool showChannelStrip = true;
    bool showMaster = true;
};
