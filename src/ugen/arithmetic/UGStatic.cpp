/*
 * Emits a stored value as a constant signal that prepare() also marks silent when the value counts
 * as zero.
 */
#include "ugen/arithmetic/UGStatic.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

UGStatic::UGStatic()
{
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGStatic::create()
{
    return std::make_unique<UGStatic>();
}

void UGStatic::declarePorts()
{
    outputs.bind(0, &out);
}

void UGStatic::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        value = event.getFloat();
}

bool UGStatic::prepare()
{
    outputs.markConstant(0);

    if (ugen::countsAsZero(value))
        outputs.markSilent(0);

    return true;
}

// The chunk size is ignored, as a constant output holds one sample.
void UGStatic::render(int)
{
    *out++ = value;
}
