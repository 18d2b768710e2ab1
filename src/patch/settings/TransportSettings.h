/*
 * Keeps two independent sync flags, both initially false, and connects them to the Section base
 * through private hooks for saving, loading, defaults and clearing. The clear hook does nothing,
 * so clearing leaves both flags as they are.
 */
#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Section.h"

/** The document section "TransportSettings": external and internal sync. Message thread. */
class TransportSettings : public Section, public Broadcaster
{
public:
    bool isExternalSync() const noexcept { return externalSync; }
    void setExternalSync(bool value);
    bool isInternalSync() const noexcept { return internalSync; }
    void setInternalSync(bool value);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override {}

    bool externalSync = false;
    bool internalSync = false;
};
