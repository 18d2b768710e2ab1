#pragma once

#include "patch/operators/Operator.h"
#include "values/attributes/CallbackNotifier.h"

#include <atomic>

class CnAttrInt;
class CvOutput;
class CvOutputSource;

namespace operators
{

/**
    "CV to audio out" (8): every number at "value" becomes the level of one of
    the 32 control-voltage outputs from the sample position of its tick on.

    The operator holds one use of its "channel" (1 to 32) from construction
    until release, so that the mixer routes the channel while any operator
    writes it; several operators may share a channel. The output is fetched
    from the source when first needed and kept. Levels reach the output only
    through its own limits (-1 to 1, finite values only).

    Construction, the channel's change and release run on the message thread;
    doReceive on the audio thread, which reads the claimed channel atomically.
    Without a source or an output node the operator does nothing.
*/
class CvOutOperator final : public Operator, public CallbackNotifier::Listener
{
public:
    CvOutOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                  CvOutputSource* outputs);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void attributeChanged(Attribute& changed) override;
    void release() override;

    CnAttrInt& getChannelAttribute() const noexcept { return *channel; }
    /** The channel (1 to 32) this operator holds a use of, -1 for none. */
    int getClaimedChannel() const noexcept { return claimedChannel.load(std::memory_order_acquire); }

private:
    CvOutput* findOutput() noexcept;
    void claim(int newChannel);

    CvOutputSource* const outputs;
    std::atomic<CvOutput*> output{nullptr};
    CnAttrInt* channel = nullptr;
    std::atomic<int> claimedChannel{-1};
};

} // namespace operators
