#pragma once

#include "operators/flow/NoteMatchList.h"
#include "patch/operators/Operator.h"
#include "timing/scales/ScaleMask.h"

#include <cstdint>

class AsyncBroadcaster;
class AttrEnum;
class OperatorFactoryImpl;
class RtStringAttr;

namespace scale
{
class ScalesConduit;
}

namespace operators
{

/** Installs the five scale operators when the factory has the scale library. Message thread. */
void registerScaleOperators(OperatorFactoryImpl& factory);

/**
    What the scale operators share: the "tonic" (a pitch class, 0 is C) and
    the "scale" (the name of a library scale, at most 31 bytes) with their
    inlets 0 and 1, and the lookup of the named scale's mask. The library is
    the core's real-time picture of the built-in and user scales. Audio thread
    for everything but construction.
*/
class ScaleOperator : public Operator
{
public:
    static constexpr int tonicInlet = 0;
    static constexpr int scaleInlet = 1;

    AttrEnum& getTonic() const noexcept { return *tonic; }
    RtStringAttr& getScaleName() const noexcept { return *scaleName; }

protected:
    ScaleOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                  scale::ScalesConduit& scales, AsyncBroadcaster* refresh, int icon);

    /** Handles inlets 0 and 1 ("invalid tonic", "scale could not be found"); false for other inlets. */
    bool receiveSetting(int inlet, const vm::Object* value, bool& answer);

    /** The mask of the scale named now; raises "no scale has been selected" and answers false when none is.
     */
    bool currentMask(scale::Mask& mask);

    int currentTonic() const noexcept;

private:
    scale::ScalesConduit& scales;
    AttrEnum* tonic = nullptr;
    RtStringAttr* scaleName = nullptr;
};

/** "data force to scale" (163): "call" sends the keys forced onto the scale; keys already in it stay as they
 * came. */
class DataForceToScaleOperator final : public ScaleOperator
{
public:
    DataForceToScaleOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             scale::ScalesConduit& scales, AsyncBroadcaster* refresh);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "MIDI force to scale" (56): note-ons forced onto the scale; their note-offs and pressure follow. */
class MidiForceToScaleOperator final : public ScaleOperator
{
public:
    MidiForceToScaleOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             scale::ScalesConduit& scales, AsyncBroadcaster* refresh);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override { forced.clear(); }

private:
    Outlet* outlet = nullptr;
    NoteMatchList<std::uint8_t> forced;
};

/** "is in scale" (310): whether each key is a note of the scale. */
class IsInScale final : public ScaleOperator
{
public:
    IsInScale(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
              scale::ScalesConduit& scales, AsyncBroadcaster* refresh);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "get scale degrees" (311): the scale's twelve degree flags counted from its root, whatever the tonic. */
class GetScaleDegrees final : public ScaleOperator
{
public:
    GetScaleDegrees(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                    scale::ScalesConduit& scales, AsyncBroadcaster* refresh);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "increment in scale" (59): each key moved by `amount` notes of the scale (arrays pair element by element).
 */
class IncrementInScale final : public ScaleOperator
{
public:
    IncrementInScale(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                     scale::ScalesConduit& scales, AsyncBroadcaster* refresh);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

} // namespace operators
