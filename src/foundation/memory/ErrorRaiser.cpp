/*
 * Builds an argument error in a pool-backed string and passes it to the raiser; the text's buffer
 * returns to the pool when the function ends, so the pointer is valid only during the raiseError
 * call.
 */
#include "foundation/memory/ErrorRaiser.h"

#include "foundation/memory/PoolString.h"

namespace console
{

void raiseArgumentError(const char* argumentName, const char* message, rt::MemoryPool& pool,
                        ErrorRaiser& raiser, int level)
{
    PoolString text(pool);
    text.append("error at '");
    text.append(argumentName);
    text.append("': ");
    text.append(message);
    raiser.raiseError(text.c_str(), level);
}

} // namespace console
