#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/scales/Scale.h"
#include "values/attributes/Section.h"

#include <memory>
#include <vector>

namespace scale
{

/**
    The document's scale library: 33 built-in scales that never change and the
    user's scales, which are the document section "Scales" (one "Scale" child
    per user scale; built-ins are never written).

    The library listens to each user scale while it is in the list and relays
    the scale's notifications as its own. The user list changes only through
    load, clear and the actions of ScaleActions.h; addUserScale, insertUserScale
    and removeUserScale do not notify, the actions broadcast once afterwards.
    Message thread only; the audio thread reads the ScalesConduit's table.
*/
class Scales : public Section, public Broadcaster::Listener, public Broadcaster
{
public:
    Scales() = default;
    ~Scales() override;

    /** Appends the 33 built-ins, without notifying. Called once, before the section is registered. */
    void addBuiltInScales();

    int getNumBuiltInScales() const noexcept { return static_cast<int>(builtIns.size()); }
    /** index in 0..getNumBuiltInScales() - 1, unchecked. */
    Scale* getBuiltInScale(int index) const noexcept { return builtIns[static_cast<size_t>(index)].get(); }

    int getNumUserScales() const noexcept { return static_cast<int>(userScales.size()); }
    /** index in 0..getNumUserScales() - 1, unchecked. */
    Scale* getUserScale(int index) const noexcept { return userScales[static_cast<size_t>(index)].get(); }

    /** The first user scale of exactly that name, else the first such built-in, else null. */
    Scale* findScale(const juce::String& name) const;

    void addUserScale(std::unique_ptr<Scale> scale);
    /** index in 0..getNumUserScales(). */
    void insertUserScale(std::unique_ptr<Scale> scale, int index);
    void removeUserScale(int index);

    void broadcasterChanged(Broadcaster& source) override;

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override;

    void removeAllUserScales();

    std::vector<std::unique_ptr<Scale>> builtIns;
    std::vector<std::unique_ptr<Scale>> userScales;
};

} // namespace scale
