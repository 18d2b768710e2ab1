/*
 * Keeps raw printer pointers in a vector whose back is the top; print() holds the flag while that
 * printer runs, so remove() returns only once a running print is over.
 */
#include "lua/engine/PrinterStack.h"

#include <algorithm>

namespace lua
{

PrinterStack::PrinterStack()
{
    printers.reserve(8);
}

void PrinterStack::push(Engine::Printer* printer)
{
    SpinFlag::Holder hold(flag);
    printers.push_back(printer);
}

void PrinterStack::remove(Engine::Printer* printer)
{
    SpinFlag::Holder hold(flag);
    printers.erase(std::remove(printers.begin(), printers.end(), printer), printers.end());
}

void PrinterStack::print(Engine& engine, const char* text, int length)
{
    SpinFlag::Holder hold(flag);

    if (!printers.empty())
        printers.back()->print(engine, text, length);
}

} // namespace lua
