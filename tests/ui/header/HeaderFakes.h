/*
 * Supplies header widgets with in-memory sources for signature and transport, a player, an undo
 * handler, and the mouse events to drive them. Tests write the public fields and later read the
 * recorded vectors. Changing a field notifies nobody, so a widget shows the new value only once it
 * reads the source again, for which the tests call their frame listeners.
 */
#pragma once

#include "core/WrapperType.h"
#include "core/transport/TransportInfoSource.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "support/WindowFixture.h"
#include "timing/time/Signature.h"
#include "ui/header/PlayerControl.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace headertest
{

class FakeSignatures : public metre::SignatureSource
{
public:
    metre::Signature signature;
    metre::Signature getSignature() const override { return signature; }
    void setSignature(const metre::Signature& s) override { signature = s; }
};

class FakeTransport : public transport::TransportInfoSource
{
public:
    Info info;
    Info getTransportInfo() const override { return info; }
};

/** Performs actions and keeps them, so that a test can undo the last one. */
class RecordingActionHandler : public ActionHandler
{
public:
    std::vector<std::shared_ptr<AbstractAction>> performed;

    // Drops the action: only those that went through performAction() can be undone here.
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        // An action that fails is not kept, so the size of `performed` counts successful actions
        // only.
        if (!action->perform())
            return false;
        performed.push_back(std::move(action));
        return true;
    }

    bool undoLast()
    {
        if (performed.empty())
            return false;
        auto last = performed.back();
        // The action leaves the list before it is undone, so it is gone even if undo() fails. With
        // nothing performed the result is false.
        performed.pop_back();
        return last->undo();
    }
};

/** A standalone player that records what it is told. */
class RecordingPlayer : public PlayerControl
{
public:
    std::optional<double> tempo = 120.0;
    std::vector<double> tempos;
    std::vector<double> positions;

    std::optional<double> getTempo() const override { return tempo; }
    bool setTempo(double bpm) override
    {
        // Records the request but leaves `tempo` alone, so getTempo() still gives 120 unless a
        // test changes the field.
        tempos.push_back(bpm);
        return true;
    }
    bool setPosition(double quarters) override
    {
        positions.push_back(quarters);
        return true;
    }
};

/** Runs the test as the standalone program (wrapper 7) or a plug-in (wrapper 1). */
class ScopedWrapper
{
public:
    // The old type is saved before the new one is set. Scopes can therefore nest, each restoring
    // what it found.
    explicit ScopedWrapper(int type) : previous(getProgramWrapperType()) { setProgramWrapperType(type); }
    ~ScopedWrapper() { setProgramWrapperType(previous); }

private:
    int previous;
};

/** A mouse event of the main mouse on the component; the press may lie elsewhere. */
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // The press position is what drag distances are measured from. Pass the same `pressedAt` for
    // every event of one gesture.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, 1,
                            false);
}

inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> at,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // Press and current position coincide, so the event has a drag distance of zero.
    return mouseAt(c, at, at, mods);
}

} // namespace headertest
