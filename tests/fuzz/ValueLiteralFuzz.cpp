// The value-literal parser, over any text a user or a document can give.

#include "FuzzText.h"
#include "values/literals/ValueLiteral.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto text = fuzzText(data, size))
    {
        vm::ParseResult result;

        if (vm::parseValue(result, *text) && result.getRoot() != nullptr)
            result.getRoot()->typeError();
    }

    return 0;
}
