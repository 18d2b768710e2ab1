// The type-expression parser, over any text a user or a document can give.

#include "FuzzText.h"
#include "values/types/TypeExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto text = fuzzText(data, size))
    {
        juce::String error;
        vm::parseTypeExpression(error, *text);
    }

    return 0;
}
