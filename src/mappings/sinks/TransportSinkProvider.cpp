/*
 * Gives the standalone player's transport a single action sink. The provider makes one for
 * whatever tag it gets, and performAction looks up the player at each call and turns the index
 * into position and play commands. The sink keeps no transport state itself.
 */
#include "mappings/sinks/TransportSinkProvider.h"

#include "core/transport/Player.h"
#include "core/WrapperType.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/sinks/FixedActionsList.h"

namespace controller
{

namespace
{
// The numbering follows the order of the names in TransportSink's list, from 0 to 6; insert or
// move an entry in both places together.
enum TransportAction
{
    nothing = 0,
    play,
    playFromBeginning,
    stop,
    playOrStop,
    rewind,
    stopAndRewind
};

class TransportSink : public Sink, public ActionResponse
{
public:
    using Sink::Sink;

    juce::String getName() const override { return "value"; }
    bool supportsResponse(ResponseType type) const override { return type == ResponseType::action; }

    const Actions& getActions() const override { return actions; }

    void performAction(int index, dataflow::CallState&) override
    {
        auto* player = isStandaloneWrapper() ? Player::getStandalonePlayer() : nullptr;

        if (player == nullptr)
            return;

        switch (index)
        {
        case play:
            player->setPlaying(true);
            break;
        case playFromBeginning:
            // The position is set before playing starts, so that playback begins at 0 and not at
            // the old position.
            player->setPosition(0.0);
            player->setPlaying(true);
            break;
        case stop:
            player->setPlaying(false);
            break;
        case playOrStop:
            // The direction is decided by what isPlaying() reports at this moment: true asks for a
            // stop, false for a start.
            player->setPlaying(!player->isPlaying());
            break;
        case rewind:
            player->setPosition(0.0);
            break;
        case stopAndRewind:
            // Stops before moving, so the jump to 0 is not requested while still playing.
            player->setPlaying(false);
            player->setPosition(0.0);
            break;
        default:
            break;
        }
    }

private:
    // The defaults for roles 0, 1 and 2 follow the names: playOrStop, nothing and play.
    FixedActionsList actions{
        {"Nothing", "Play", "Play From Beginning", "Stop", "Play or Stop", "Rewind", "Stop and Rewind"},
        playOrStop,
        nothing,
        play};
};
} // namespace

juce::String TransportSinkProvider::getName() const
{
    return "Transport";
}

juce::String TransportSinkProvider::getOwnerId() const
{
    return "transport";
}

std::unique_ptr<Sink> TransportSinkProvider::createSink(const Tag& tag)
{
    return std::make_unique<TransportSink>(tag);
}

Tag makeTransportTag()
{
    Tag tag;
    tag.setString("OwnerId", "transport");
    tag.setString("Type", "transport");
    return tag;
}

} // namespace controller
