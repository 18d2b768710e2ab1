/*
 * Makes the launch grid playable from mappings. createSink reads the tag's type and builds a cell,
 * scene or stop-all sink, and the tag functions further down write and read the same format. A
 * cell sink works directly on its sequencer: it looks up its cell in the current real-time
 * snapshot and queues the pattern change itself. Scene and stop-all sinks only post an event and
 * leave the work to the real-time playlist. Sinks are built and ended on the message thread but
 * fire on the audio thread, so the cell sink's sequencer pointer is atomic.
 */
#include "mappings/sinks/PlaySinkProvider.h"

#include "foundation/queues/InnerEventQueue.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/sinks/FixedActionsList.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/SyncNotifier.h"

#include <atomic>

namespace controller
{

namespace
{
const juce::String ownerId{"playCells"};

// These values are also the positions of the names in the action lists of the cell and scene
// sinks, so both lists must keep this order.
enum LaunchAction
{
    nothing = 0,
    gateOn = 1,
    gateOff = 2
};

/** Posts one scene command for the real-time playlist; a full queue loses it. */
void postSceneCommand(events::InnerEventQueue& queue, int rowId, std::uint8_t subCommand) noexcept
{
    InnerEvent event;
    event.kind = static_cast<std::uint8_t>(pattern::RtPlaylist::innerEventKind);
    event.target = rowId;
    event.subCommand = subCommand;
    queue.post(event);
}

/**
    Holds its sequencer by reference: when the sequencer leaves the patch the
    sink ends (it lets go of the operator and its name, and its trigger and
    actions do nothing), so a deleted sequencer, or one brought back by undo as
    a new object, is never reached through it.
*/
class PCSink : public Sink,
               public ActionResponse,
               public TriggerResponse,
               public Broadcaster::Listener,
               public Operator::Listener
{
public:
    PCSink(const Tag& tag, pattern::CellId cellAddress, pattern::Playlist::RowPtr sceneRow, Operator& column,
           pattern::RtPlaylist::Sequencer& columnSequencer, pattern::RtPlaylist& realTimePlaylist)
        : Sink(tag), address(cellAddress), row(std::move(sceneRow)), op(&column), sequencer(&columnSequencer),
          rtPlaylist(realTimePlaylist), nameNotifier(findNameNotifier(column))
    {
        // Three registrations keep the sink current: the row and the name notifier report renames,
        // and the operator reports its removal. Each one needs its matching removal, in the
        // destructor or in end().
        row->addListener(this);
        if (nameNotifier != nullptr)
            nameNotifier->addListener(this);
        op->addListener(this);
    }

    ~PCSink() override
    {
        // The row is released here and not in end(), because a sink whose sequencer has gone still
        // holds the row and follows its name.
        row->removeListener(this);
        // If operatorRemoved has already run end(), this second call finds null pointers and skips
        // the removals.
        end();
    }

    juce::String getName() const override
    {
        // After end() only the row's part is left: "Bass Intro" for an operator "Bass" and a row
        // "Intro" becomes "Intro".
        return (op != nullptr ? op->getName() + " " : juce::String()) + row->getName();
    }

    bool supportsResponse(ResponseType type) const override
    {
        return type == ResponseType::action || type == ResponseType::trigger;
    }

    const Actions& getActions() const override { return actions; }

    void performAction(int index, dataflow::CallState&) override
    {
        // Turns away "Nothing" and unknown indices, so that below this point anything but gateOn
        // means gateOff.
        if (index != gateOn && index != gateOff)
            return;

        // Loaded once into a local, so the pointer tested for null is the one used below, even if
        // end() clears the member in between.
        auto* target = sequencer.load(std::memory_order_seq_cst);
        const auto* snapshot = rtPlaylist.getCurrentSnapshot();
        if (target == nullptr || snapshot == nullptr)
            return;

        // The cell is looked up at each firing, so the sink follows the current snapshot and need
        // not be remade when the cell's content changes.
        const auto cell = snapshot->findCell(address.row, address.column);

        if (index == gateOn)
        {
            // An empty cell acts like a stop cell and queues -1. A pattern cell with index 5
            // queues 5, and a restart cell queues whichever index the sequencer reports as
            // current, so 2 stays 2. Other cell types queue nothing.
            if (!cell || cell->type == PlaylistCell::stop)
                target->queuePatternChange(-1);
            else if (cell->type == PlaylistCell::pattern)
                target->queuePatternChange(cell->patternIndex);
            else if (cell->type == PlaylistCell::restart)
                target->queuePatternChange(target->currentPatternIndex());
        }
        else if (cell && cell->type == PlaylistCell::pattern)
        {
            // Gate off has an effect for pattern cells only; empty, stop and restart cells have no
            // pattern index of their own to start.
            target->queuePatternStart(cell->patternIndex);
        }
    }

    // A trigger carries no index, so it takes the same path as the gate-on action.
    void trigger(dataflow::CallState& state) override { performAction(gateOn, state); }

    void broadcasterChanged(Broadcaster& changed) override
    {
        // The name is made of the operator's and the row's.
        if (&changed == row.get() || (nameNotifier != nullptr && nameNotifier->isBroadcaster(changed)))
            broadcast();
    }

    void operatorRemoved(Operator*) override { end(); }

private:
    // Null when the operator has no name attribute or the attribute has no such notifier; the sink
    // then follows renames of the row only.
    static SyncNotifier* findNameNotifier(Operator& column)
    {
        auto* name = column.getNameAttribute();
        return name != nullptr ? name->findNotifier<SyncNotifier>() : nullptr;
    }

    /** Lets go of the sequencer; message thread. */
    void end()
    {
        // Cleared before anything else is let go, so an action that begins after this store finds
        // null and returns.
        sequencer.store(nullptr, std::memory_order_seq_cst);
        if (nameNotifier != nullptr)
            nameNotifier->removeListener(this);
        // Nulling both pointers is what makes a repeated call do nothing. The notifier was found
        // through the operator's name attribute, so it is dropped along with the operator.
        nameNotifier = nullptr;
        if (op != nullptr)
            op->removeListener(this);
        op = nullptr;
    }

    pattern::CellId address;
    pattern::Playlist::RowPtr row;
    Operator* op;
    // Written by end() on the message thread and read by performAction on the audio thread; op and
    // nameNotifier are plain pointers because the audio path does not use them.
    std::atomic<pattern::RtPlaylist::Sequencer*> sequencer;
    pattern::RtPlaylist& rtPlaylist;
    SyncNotifier* nameNotifier;
    FixedActionsList actions{{"Nothing", "Select Clip; Gate On", "Gate Off"}, gateOn, gateOff, gateOn};
};

class SceneSink : public Sink, public ActionResponse, public TriggerResponse, public Broadcaster::Listener
{
public:
    SceneSink(const Tag& tag, pattern::Playlist::RowPtr sceneRow, events::InnerEventQueue& eventQueue)
        : Sink(tag), rowId(sceneRow->getId()), row(std::move(sceneRow)), queue(eventQueue)
    {
        row->addListener(this);
    }

    ~SceneSink() override { row->removeListener(this); }

    juce::String getName() const override { return row->getName(); }

    bool supportsResponse(ResponseType type) const override
    {
        return type == ResponseType::action || type == ResponseType::trigger;
    }

    const Actions& getActions() const override { return actions; }

    void performAction(int index, dataflow::CallState&) override
    {
        // The two gates differ only in the subcommand. The row id was copied at construction, so
        // firing does not touch the row object that is shared with the playlist.
        if (index == gateOn)
            postSceneCommand(queue, rowId, pattern::RtPlaylist::launchScene);
        else if (index == gateOff)
            postSceneCommand(queue, rowId, pattern::RtPlaylist::startScene);
    }

    void trigger(dataflow::CallState& state) override { performAction(gateOn, state); }

    void broadcasterChanged(Broadcaster& changed) override
    {
        if (&changed == row.get())
            broadcast();
    }

private:
    FixedActionsList actions{{"Nothing", "Select Scene; Gate On", "Gate Off"}, gateOn, gateOff, gateOn};
    // Must stay declared before row: members are initialised in declaration order, and the
    // constructor reads the id through the pointer that it then moves into row.
    int rowId;
    pattern::Playlist::RowPtr row;
    events::InnerEventQueue& queue;
};

class StopAllSink : public Sink, public TriggerResponse
{
public:
    StopAllSink(const Tag& tag, events::InnerEventQueue& eventQueue) : Sink(tag), queue(eventQueue) {}

    juce::String getName() const override { return "stop all"; }
    bool supportsResponse(ResponseType type) const override { return type == ResponseType::trigger; }

    // The command concerns no single row, so the target is filled with 0.
    void trigger(dataflow::CallState&) override { postSceneCommand(queue, 0, pattern::RtPlaylist::stopAll); }

private:
    events::InnerEventQueue& queue;
};
} // namespace

//==============================================================================
PlaySinkProvider::PlaySinkProvider(pattern::Playlist& playlistToUse, Patch& patchToUse,
                                   pattern::RtPlaylist& rtPlaylistToUse, events::InnerEventQueue& queueToUse)
    : playlist(playlistToUse), patch(patchToUse), rtPlaylist(rtPlaylistToUse), queue(queueToUse)
{
}

juce::String PlaySinkProvider::getName() const
{
    return "Play";
}

juce::String PlaySinkProvider::getOwnerId() const
{
    return ownerId;
}

std::unique_ptr<Sink> PlaySinkProvider::createSink(const Tag& tag)
{
    if (tag.getString("OwnerId") != ownerId)
        return nullptr;

    const auto type = tag.getString("Type");

    // Once a tag parses as a cell, the result is settled in this block: a missing row or sequencer
    // gives null, and the scene and stop-all branches are not tried.
    if (auto cell = parseCellTag(tag))
    {
        auto row = playlist.findRow(cell->row);
        auto* op = patch.findOperator(cell->column);
        // Only step sequencers take part in the launch grid.
        auto* sequencer = dynamic_cast<pattern::RtPlaylist::Sequencer*>(op);

        // dynamic_cast turns a null operator into null, so this one test covers both an unknown
        // column and an operator of another kind.
        if (row == nullptr || sequencer == nullptr)
            return nullptr;

        // *op and *sequencer are the same object seen through two types: the first gives the name
        // and the removal notice, the second the pattern queue.
        return std::make_unique<PCSink>(tag, *cell, std::move(row), *op, *sequencer, rtPlaylist);
    }

    if (auto rowId = parseSceneTag(tag))
    {
        auto row = playlist.findRow(*rowId);
        return row != nullptr ? std::make_unique<SceneSink>(tag, std::move(row), queue) : nullptr;
    }

    if (type == "stopAll")
        return std::make_unique<StopAllSink>(tag, queue);

    return nullptr;
}

//==============================================================================
Tag makeCellTag(int rowId, int columnId)
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "playCells");
    tag.setInt("Row", rowId);
    tag.setInt("Column", columnId);
    return tag;
}

Tag makeSceneTag(int rowId)
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "scene");
    tag.setInt("Row", rowId);
    return tag;
}

// Has no parse function of its own; createSink compares the "Type" text directly, so the two
// strings must stay equal.
Tag makeStopAllTag()
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "stopAll");
    return tag;
}

std::optional<pattern::CellId> parseCellTag(const Tag& tag)
{
    if (tag.getString("OwnerId") != ownerId || tag.getString("Type") != "playCells")
        return std::nullopt;

    // The ids are passed on as found, and a missing one reads as 0. Whether the row and column
    // exist is for createSink to find out.
    return pattern::CellId{tag.getInt("Row"), tag.getInt("Column")};
}

std::optional<int> parseSceneTag(const Tag& tag)
{
    if (tag.getString("OwnerId") != ownerId || tag.getString("Type") != "scene")
        return std::nullopt;

    return tag.getInt("Row");
}

} // namespace controller
