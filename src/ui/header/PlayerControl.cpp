/*
 * Forwards tempo and position requests to the standalone player. The player is looked up afresh on
 * each call, so no pointer is kept between calls and a missing player just yields an empty value
 * or false.
 */
#include "ui/header/PlayerControl.h"

#include "core/transport/Player.h"

namespace
{
class StandalonePlayerControl : public PlayerControl
{
public:
    std::optional<double> getTempo() const override
    {
        auto* player = Player::getStandalonePlayer();

        if (player == nullptr)
            return {};

        // The position and its tempo are both optional, so a player that reports no tempo gives an
        // empty result too.
        if (const auto position = player->getPosition())
            if (const auto bpm = position->getBpm())
                return *bpm;

        return {};
    }

    bool setTempo(double bpm) override
    {
        auto* player = Player::getStandalonePlayer();

        if (player == nullptr)
            return false;

        player->setTempo(bpm);
        return true;
    }

    bool setPosition(double quarterNotes) override
    {
        auto* player = Player::getStandalonePlayer();

        if (player == nullptr)
            return false;

        player->setPosition(quarterNotes);
        return true;
    }
};
} // namespace

PlayerControl& PlayerControl::standalone()
{
    static StandalonePlayerControl control;
    return control;
}
