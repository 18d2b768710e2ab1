/*
 * Implements four small document sections that share one pattern. A setter passes its field to a
 * common helper, which broadcasts only when the value differs. Loading and resetting assign the
 * fields directly instead, so that listeners get one broadcast after the last field is set, even
 * when nothing changed. Each key's fallback in a load matches the value its reset assigns.
 */
#include "foundation/files/XmlHelpers.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/MixerSettings.h"
#include "patch/settings/TransportSettings.h"

#include <cmath>

namespace
{
// Both arguments must have exactly the field's type, as T is deduced from each. The owner is
// passed in because these sections share no base class with such a helper.
template <typename T>
void store(Broadcaster& owner, T& field, T value)
{
    if (field == value)
        return;

    // Assigned before the broadcast, so a listener that reads the section back sees the new value.
    field = value;
    owner.broadcast();
}
} // namespace

//==============================================================================
void MetronomeSettings::setEnabled(bool value)
{
    store(*this, enabled, value);
}

void MetronomeSettings::setVolume(double value)
{
    // Stored as given: 1.5 stays 1.5 until it is saved and loaded, when it becomes 1.0.
    store(*this, volume, value);
}

bool MetronomeSettings::doSave(juce::XmlElement& element)
{
    xml::addChildText(element, "Enabled", enabled);
    xml::addChildText(element, "Volume", volume);
    return true;
}

bool MetronomeSettings::doLoad(const juce::XmlElement& element)
{
    enabled = xml::getChildBool(element, "Enabled", false);
    // The clamp covers only what the document holds; a missing key gives the default, which
    // already lies in range.
    volume = juce::jlimit(0.0, 1.0, xml::getChildDouble(element, "Volume", defaultVolume));
    broadcast();
    return true;
}

void MetronomeSettings::doSetDefault()
{
    enabled = false;
    volume = defaultVolume;
    broadcast();
}

//==============================================================================
void TransportSettings::setExternalSync(bool value)
{
    store(*this, externalSync, value);
}

void TransportSettings::setInternalSync(bool value)
{
    store(*this, internalSync, value);
}

bool TransportSettings::doSave(juce::XmlElement& element)
{
    xml::addChildText(element, "ExternalSync", externalSync);
    xml::addChildText(element, "InternalSync", internalSync);
    return true;
}

bool TransportSettings::doLoad(const juce::XmlElement& element)
{
    externalSync = xml::getChildBool(element, "ExternalSync", false);
    internalSync = xml::getChildBool(element, "InternalSync", false);
    broadcast();
    return true;
}

void TransportSettings::doSetDefault()
{
    externalSync = false;
    internalSync = false;
    broadcast();
}

//==============================================================================
void MixerSettings::setShowIo(bool value)
{
    store(*this, showIo, value);
}

void MixerSettings::setShowSends(bool value)
{
    store(*this, showSends, value);
}

void MixerSettings::setShowChannelStrip(bool value)
{
    store(*this, showChannelStrip, value);
}

void MixerSettings::setShowMaster(bool value)
{
    store(*this, showMaster, value);
}

bool MixerSettings::doSave(juce::XmlElement& element)
{
    xml::addChildText(element, "ShowIo", showIo);
    xml::addChildText(element, "ShowSends", showSends);
    xml::addChildText(element, "ShowChannelStrip", showChannelStrip);
    xml::addChildText(element, "ShowMaster", showMaster);
    return true;
}

// Fallbacks differ by key: a document without these keys hides the inputs, outputs and sends but
// shows the channel strip and master.
bool MixerSettings::doLoad(const juce::XmlElement& element)
{
    showIo = xml::getChildBool(element, "ShowIo", false);
    showSends = xml::getChildBool(element, "ShowSends", false);
    showChannelStrip = xml::getChildBool(element, "ShowChannelStrip", true);
    showMaster = xml::getChildBool(element, "ShowMaster", true);
    broadcast();
    return true;
}

void MixerSettings::doSetDefault()
{
    showIo = false;
    showSends = false;
    showChannelStrip = true;
    showMaster = true;
    broadcast();
}

//==============================================================================
void ArrangerSettings::setQuantize(int value)
{
    // Not checked against the number of divisions; only loading does that.
    store(*this, quantize, value);
}

void ArrangerSettings::setFollow(bool value)
{
    store(*this, follow, value);
}

void ArrangerSettings::setLoopEnabled(bool value)
{
    store(*this, loopEnabled, value);
}

void ArrangerSettings::setLoopRange(Range value)
{
    // The pair is compared as a whole, so moving both ends in one call broadcasts once, and a call
    // that moves neither end is silent.
    store(*this, loopRange, value);
}

bool ArrangerSettings::doSave(juce::XmlElement& element)
{
    xml::addChildText(element, "Quantize", quantize);
    xml::addChildText(element, "Follow", follow);
    // The loop's values sit in a child element of their own, so their short keys, such as
    // "Enabled", stay apart from the section's; doLoad looks for them in the same place.
    auto* loop = element.createNewChildElement("Loop");
    xml::addChildText(*loop, "Enabled", loopEnabled);
    xml::addChildText(*loop, "Start", loopRange.first);
    xml::addChildText(*loop, "Finish", loopRange.second);
    return true;
}

bool ArrangerSettings::doLoad(const juce::XmlElement& element)
{
    // Out of the timeline's fifteen divisions, or a range that is no range, reads as the default.
    quantize = xml::getChildInt(element, "Quantize", 0);
    // The last id, 14, is kept, while 15 and -1 become 0.
    if (quantize < 0 || quantize >= numQuantizeDivisions)
        quantize = 0;
    follow = xml::getChildBool(element, "Follow", false);

    if (auto* loop = element.getChildByName("Loop"))
    {
        loopEnabled = xml::getChildBool(*loop, "Enabled", false);
        loopRange = {xml::getChildDouble(*loop, "Start", 0.0), xml::getChildDouble(*loop, "Finish", 16.0)};
        // The order test alone would let 0 to infinity through, hence the finite checks. Equal
        // ends fail too, and so does a Start of 20 with no Finish, which reads as 20 to 16. Both
        // ends are then replaced together, while the enabled flag keeps what was read.
        if (!std::isfinite(loopRange.first) || !std::isfinite(loopRange.second) ||
            !(loopRange.first < loopRange.second))
            loopRange = {0.0, 16.0};
    }

    broadcast();
    return true;
}

// The 0 to 16 range also stands in doLoad, as fallback and as replacement, and in the header's
// initialiser; keep them the same.
void ArrangerSettings::doSetDefault()
{
    quantize = 0;
    follow = false;
    loopEnabled = false;
    loopRange = {0.0, 16.0};
    broadcast();
}
