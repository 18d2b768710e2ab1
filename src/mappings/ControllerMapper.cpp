/*
 * Turns the next control the user moves into a mapping onto the picked target, and paints the
 * overlay that shows a widget's mappings. Reports from the audio thread are parked in a slot; a
 * learn client on the jobs thread empties it, builds a source tag, copies the target and, holding
 * the message manager's lock, calls autoMap, which runs an undoable action on the collection. Key
 * presses skip the slots and reach autoMap directly. The target is shared between threads under
 * targetLock, while the two mode flags are atomics. Each client must be closed before it is
 * removed from the jobs thread.
 */
#include "mappings/ControllerMapper.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Mapping.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/sources/SourceTags.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <exception>

namespace
{

/**
    The undoable addition of one learnt mapping. It finds its mapping again by the
    pair of tags whenever it runs, so it survives the mapping being removed and
    re-created by other edits.
*/
class AddLearntMappingAction : public AbstractAction
{
public:
    AddLearntMappingAction(ControllerMappings& collection, const controller::Tag& sourceTag,
                           const controller::Tag& sinkTag)
        : mappings(collection), source(sourceTag), sink(sinkTag)
    {
    }

    bool perform() override
    {
        if (!mappings.addMapping(source, sink, true, nullptr))
            return false;

        mappings.broadcast();
        return true;
    }

    bool undo() override
    {
        // Looked up afresh because other edits may have shifted the index since perform. A mapping
        // that is already gone still counts as undone.
        auto index = mappings.indexOf(source, sink);
        if (index >= 0)
            mappings.removeMapping(index);
        return true;
    }

private:
    // Held by reference, so the collection must outlive any undo history that keeps this action.
    ControllerMappings& mappings;
    controller::Tag source, sink;
};

} // namespace

//==============================================================================
/**
    Collects one kind of parked event every 100 ms on the jobs thread and makes the
    mapping under the message manager's lock. The lock attempt gives up when the
    jobs thread is asked to stop or the mapper closes the client, so neither can
    wait on the other for ever.
*/
class ControllerMapper::LearnClient : public juce::TimeSliceClient, private juce::Thread::Listener
{
public:
    LearnClient(ControllerMappings& collection, ControllerMapper& owner, ActionHandler& handler,
                std::int32_t emptySlotValue)
        : mappings(collection), mapper(owner), actionHandler(handler), emptyValue(emptySlotValue),
          pending(emptySlotValue)
    {
    }

    /** Audio thread: replaces what is parked; a full fence follows. */
    void park(std::int32_t value) noexcept { pending.store(value, std::memory_order_seq_cst); }

    /** Message thread, before the client leaves the jobs thread: a waiting lock attempt gives up. */
    void close() noexcept
    {
        // The flag goes up before the abort: an attempt woken by the abort then sees it in the
        // loop condition and does not try again.
        closing.store(true);
        messageLock.abort();
    }

    // Runs on the jobs thread. The return value is the delay in milliseconds before the next call,
    // the same whether or not something was learnt.
    int useTimeSlice() override
    {
        // Reading and emptying are one atomic step, so an event is learnt once at most and one
        // parked just afterwards waits for the next slice instead of being wiped.
        auto parked = pending.exchange(emptyValue);

        if (isEmpty(parked))
            return learnIntervalMs;

        auto source = makeSourceTag(parked);
        // Copied before the wait for the lock, so a target picked during that wait does not
        // redirect this event.
        auto target = mapper.getTarget();

        // When the lock is not gained the event is dropped, since its slot has already been
        // emptied.
        if (lockMessageManager())
        {
            autoMap(source, target, mappings, mapper, actionHandler);
            messageLock.exit();
        }

        return learnIntervalMs;
    }

protected:
    virtual bool isEmpty(std::int32_t parked) const noexcept = 0;
    virtual controller::Tag makeSourceTag(std::int32_t parked) const = 0;

private:
    bool lockMessageManager()
    {
        // Asks without creating: a message manager made here would take the jobs thread for its
        // message thread.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return false;

        auto* thread = juce::Thread::getCurrentThread();

        // Listening starts before the loop first tests threadShouldExit. A stop request made
        // earlier is seen by that test, and a later one reaches exitSignalSent, which aborts the
        // wait.
        if (thread != nullptr)
            thread->addListener(this);

        auto gained = false;

        // A try can end without the lock and without cause; try again until told to stop.
        while (!closing.load() && (thread == nullptr || !thread->threadShouldExit()))
            if ((gained = messageLock.tryEnter()))
                break;

        if (thread != nullptr)
            thread->removeListener(this);

        return gained;
    }

    // Called on the thread that asks the jobs thread to stop, while the jobs thread may be blocked
    // in tryEnter.
    void exitSignalSent() override { messageLock.abort(); }

    ControllerMappings& mappings;
    ControllerMapper& mapper;
    ActionHandler& actionHandler;
    // The value that means "nothing parked". It differs by kind: 0 for MIDI events, -1 for
    // parameters, where index 0 is a real event.
    const std::int32_t emptyValue;
    std::atomic<std::int32_t> pending;
    // Never reset, so a closed client cannot learn again.
    std::atomic<bool> closing{false};
    juce::MessageManager::Lock messageLock;
};

/** Learns a MIDI controller or note source: the parked event is channel * 256 + number. */
class ControllerMapper::MidiMapper : public LearnClient
{
public:
    using TagMaker = controller::Tag (*)(int channel, int number);

    MidiMapper(ControllerMappings& c, ControllerMapper& m, ActionHandler& a, TagMaker tagMaker)
        : LearnClient(c, m, a, 0), makeTag(tagMaker)
    {
    }

private:
    bool isEmpty(std::int32_t parked) const noexcept override { return parked <= 0; }
    controller::Tag makeSourceTag(std::int32_t parked) const override
    {
        // Undoes parkedEvent: 263 gives channel 263 / 256 = 1 and number 263 % 256 = 7.
        return makeTag(parked / 256, parked % 256);
    }

    const TagMaker makeTag;
};

class ControllerMapper::PluginParameterMapper : public LearnClient
{
public:
    PluginParameterMapper(ControllerMappings& c, ControllerMapper& m, ActionHandler& a)
        : LearnClient(c, m, a, -1)
    {
    }

private:
    bool isEmpty(std::int32_t parked) const noexcept override { return parked < 0; }
    controller::Tag makeSourceTag(std::int32_t parked) const override
    {
        return controller::makePerformanceParameterSourceTag(parked);
    }
};

// What autoMapKeyPress borrows to recognise reserved keys and to run the edit.
struct ControllerMapper::KeyLearner
{
    ActionHandler& actionHandler;
    keyboard::Shortcuts& shortcuts;
};

//==============================================================================
ControllerMapper::ControllerMapper(ControllerMappings& collection, juce::TimeSliceThread& jobsThread,
                                   ActionHandler& actionHandler, keyboard::Shortcuts& shortcuts)
    : mappings(collection), jobs(jobsThread),
      ccMapper(
          std::make_unique<MidiMapper>(collection, *this, actionHandler, &controller::makeMidiCcSourceTag)),
      noteMapper(
          std::make_unique<MidiMapper>(collection, *this, actionHandler, &controller::makeMidiNoteSourceTag)),
      parameterMapper(std::make_unique<PluginParameterMapper>(collection, *this, actionHandler)),
      keyLearner(std::make_unique<KeyLearner>(KeyLearner{actionHandler, shortcuts}))
{
    // Added in the body, once every member exists, because the jobs thread may call a client at
    // once and that client reads the target through this object.
    jobs.addTimeSliceClient(ccMapper.get(), 0);
    jobs.addTimeSliceClient(noteMapper.get(), 0);
    jobs.addTimeSliceClient(parameterMapper.get(), 0);
    mappings.addListener(this);
}

ControllerMapper::~ControllerMapper()
{
    mappings.removeListener(this);

    for (LearnClient* client :
         {static_cast<LearnClient*>(ccMapper.get()), static_cast<LearnClient*>(noteMapper.get()),
          static_cast<LearnClient*>(parameterMapper.get())})
    {
        // Removal waits for a slice that is still running. That slice may itself be waiting for
        // the message manager's lock held by this thread, so closing first breaks the deadlock.
        client->close();
        jobs.removeTimeSliceClient(client);
    }
}

//==============================================================================
void ControllerMapper::setMappingMode(bool on)
{
    if (isMappingMode() == on)
        return;

    mappingMode.store(on ? 1 : 0);

    if (!on)
    {
        // Stored directly rather than through setAutoMapping(false), so that leaving both modes
        // sends one broadcast from here.
        autoMapping.store(0);
        mappings.setSuspended(false);
    }

    broadcast();
}

bool ControllerMapper::isMappingMode() const noexcept
{
    return mappingMode.load() != 0;
}

void ControllerMapper::setAutoMapping(bool on)
{
    if (isAutoMapping() == on)
        return;

    autoMapping.store(on ? 1 : 0);
    mappings.setSuspended(on);
    broadcast();
}

bool ControllerMapper::isAutoMapping() const noexcept
{
    return autoMapping.load() != 0;
}

void ControllerMapper::setTarget(const controller::Tag& newTarget)
{
    const juce::ScopedLock lock(targetLock);
    // The lock is re-entrant, so a listener run on this thread inside the broadcast can still call
    // getTarget; other threads wait until it returns.
    target = newTarget;
    broadcast();
}

controller::Tag ControllerMapper::getTarget() const
{
    const juce::ScopedLock lock(targetLock);
    return target;
}

bool ControllerMapper::hasTarget() const
{
    const juce::ScopedLock lock(targetLock);
    return target.size() > 0;
}

bool ControllerMapper::isTargetValid() const
{
    const juce::ScopedLock lock(targetLock);
    return isTargetValidLocked();
}

// The caller must hold targetLock. The provider is looked up at each call, so the answer changes
// when providers come and go.
bool ControllerMapper::isTargetValidLocked() const
{
    return target.size() > 0 && mappings.getSinkProviders().find(target.getString("OwnerId")) != nullptr;
}

//==============================================================================
std::int32_t ControllerMapper::parkedEvent(int channel, int number) noexcept
{
    // Channel 1, number 7 gives 1 * 256 + 7 = 263. Unsigned arithmetic and the final mask keep the
    // result within 0 to 65535, and a channel of 1 to 16 keeps it above 0, the empty mark of the
    // MIDI slots.
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(channel) * 256u + (static_cast<std::uint32_t>(number) & 0xffu)) &
        0xffffu);
}

void ControllerMapper::noteMidiCc(int channel, int controllerNumber) noexcept
{
    if (isAutoMapping())
        ccMapper->park(parkedEvent(channel, controllerNumber));
}

void ControllerMapper::noteMidiNote(int channel, int note) noexcept
{
    if (isAutoMapping())
        noteMapper->park(parkedEvent(channel, note));
}

void ControllerMapper::notePluginParameter(int index) noexcept
{
    if (isAutoMapping())
        parameterMapper->park(index);
}

bool ControllerMapper::autoMapKeyPress(const juce::KeyPress& key)
{
    if (!isAutoMapping())
        return false;

    // Returning false hands these keys on, so the user can still undo, redo or toggle the mappings
    // window while teaching.
    for (auto* command : {"edit--undo", "edit--redo", "windows--toggle-mappings"})
        if (keyLearner->shortcuts.matches(command, key))
            return false;

    auto source = controller::makeKeyPressSourceTag(key);
    auto picked = getTarget();
    // Gained at once on the message thread; on another thread it waits for that thread to yield.
    const juce::MessageManagerLock lock;

    if (lock.lockWasGained())
        autoMap(source, picked, mappings, *this, keyLearner->actionHandler);

    // The key counts as used even when the pair was mapped already or could not be made, so it
    // does not also trigger its usual command.
    return true;
}

void ControllerMapper::autoMap(const controller::Tag& source, const controller::Tag& target,
                               ControllerMappings& mappings, ControllerMapper& mapper,
                               ActionHandler& actionHandler)
{
    // Leaving before an action is built keeps a repeated move of the same control from adding an
    // undo step.
    if (mappings.indexOf(source, target) >= 0)
        return;

    auto made = false;

    try
    {
        made = actionHandler.performAction(std::make_shared<AddLearntMappingAction>(mappings, source, target),
                                           false);
    }
    catch (const std::exception&)
    {
        // A sink that claims a response it cannot give: the pair has no filter, so nothing is learnt.
        made = false;
    }

    if (made)
        mapper.broadcast();
}

void ControllerMapper::broadcasterChanged(Broadcaster&)
{
    // Held across the test and the clearing, so a target set by another thread in between cannot
    // be wiped by mistake. This is why the test uses the variant that does not lock.
    const juce::ScopedLock lock(targetLock);

    if (target.size() > 0 && !isTargetValidLocked())
    {
        target.clear();
        broadcast();
    }
}

//==============================================================================
void ControllerMapper::paintOverlay(juce::Graphics& g, juce::Rectangle<int> bounds, bool isCurrentTarget,
                                    const std::vector<controller::Mapping*>& mappingsToShow) const
{
    if (!isMappingMode())
        return;

    // The same purple at two opacities: alpha 0xd8 for the current target, 0x80 for other widgets.
    g.setColour(juce::Colour(isCurrentTarget ? 0xd87c4dffu : 0x807c4dffu));
    g.fillRect(bounds);

    // A widget without mappings keeps its highlight, which shows that it can be mapped.
    if (mappingsToShow.empty())
        return;

    struct Label
    {
        juce::String text;
        int width;
        bool enabled;
    };

    auto font = FontHolder::getInstance()->getRegularFont().withHeight(fontSizeForStep(-4));
    std::vector<Label> labels;
    labels.reserve(mappingsToShow.size());

    for (auto* mapping : mappingsToShow)
    {
        auto text = mapping->getSource().getDescription(false);
        // The extra 16 pixels leave 8 on each side of the text, room for the rounded ends of
        // radius 7.
        labels.push_back({text, font.getStringWidth(text) + 16, mapping->isEnabled()});
    }

    struct Colours
    {
        juce::Colour outline, fill, text;
    };
    const Colours enabledColours{juce::Colour(0xff404040u), juce::Colour(0xfff6ae2du),
                                 juce::Colour(0xff404040u)};
    const Colours disabledColours{juce::Colour(0xff202020u), juce::Colour(0xff3f3f3fu),
                                  juce::Colour(0xff909090u)};

    std::vector<int> widths;
    widths.reserve(labels.size());
    for (const auto& label : labels)
        widths.push_back(label.width);

    // Positions match labels by index: labelX holds the first labels that fit, in order, and may
    // be shorter than the list.
    const auto layout = layoutOverlay(bounds, widths);

    const juce::Graphics::ScopedSaveState saved(g);
    // Labels have a fixed height of 14 pixels, so in a lower widget they would spill over without
    // the clip. The saved state restores clip and font on return.
    g.reduceClipRegion(bounds);
    g.setFont(font);

    const auto cy = bounds.getY() + bounds.getHeight() / 2;

    for (size_t i = 0; i < layout.labelX.size(); ++i)
    {
        const auto& label = labels[i];
        const auto& colours = label.enabled ? enabledColours : disabledColours;
        const auto x = layout.labelX[i];

        // The border comes from two fills: the full shape in the outline colour, then one inset by
        // a pixel on each side.
        g.setColour(colours.outline);
        g.fillRoundedRectangle(juce::Rectangle<int>(x, cy - 7, label.width, 14).toFloat(), 7.0f);
        g.setColour(colours.fill);
        g.fillRoundedRectangle(
            juce::Rectangle<int>(x + 1, cy - 6, juce::jmax(label.width - 2, 0), 12).toFloat(), 7.0f);
        g.setColour(colours.text);
        g.drawText(label.text, juce::Rectangle<int>(x, cy - 7, label.width, 14), juce::Justification::centred,
                   true);
    }

    // A marker is set only when some label was left out, so labelX.size() is the index of that
    // label and stays within labels.
    if (layout.moreMarkerX)
    {
        // In the colours of the first label that did not fit.
        const auto& colours = labels[layout.labelX.size()].enabled ? enabledColours : disabledColours;
        const auto mx = *layout.moreMarkerX;
        g.setColour(colours.outline);
        g.fillEllipse(juce::Rectangle<int>(mx, cy - 7, 14, 14).toFloat());
        g.setColour(colours.fill);
        g.fillEllipse(juce::Rectangle<int>(mx + 1, cy - 6, 12, 12).toFloat());
    }
}

ControllerMapper::OverlayLayout ControllerMapper::layoutOverlay(juce::Rectangle<int> bounds,
                                                                const std::vector<int>& labelWidths)
{
    OverlayLayout layout;
    const auto right = bounds.getRight();
    auto x = bounds.getX() + 4;

    for (size_t i = 0; i < labelWidths.size(); ++i)
    {
        const auto width = labelWidths[i];
        const auto isLast = i + 1 == labelWidths.size();

        // The 21 pixels are a gap of 4, a marker of 14 and a margin of 3. In bounds from 0 to 100
        // with widths 40 and 40, the labels go to 4 and 48, as 48 + 40 + 3 = 91 fits. With a third
        // label the second must leave marker room, 48 + 40 + 21 = 109 does not fit, and the marker
        // takes 48.
        if (x + width + 3 >= right || (!isLast && x + width + 21 >= right))
        {
            // With no label placed, the 14-pixel marker is centred: bounds from 0 to 20 put it at
            // 10 - 7 = 3.
            layout.moreMarkerX = i == 0 ? bounds.getX() + bounds.getWidth() / 2 - 7 : x;
            break;
        }

        layout.labelX.push_back(x);
        x += width + 4;
    }

    return layout;
}
