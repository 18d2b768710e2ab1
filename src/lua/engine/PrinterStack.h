#pragma once

#include "foundation/queues/SpinFlag.h"
#include "lua/engine/Engine.h"

#include <vector>

namespace lua
{

/**
    Where an engine's print output and error messages go: a stack of printers of
    which only the top one hears anything. A script module owns one with its
    console printer at the bottom; an open script editor pushes its own printer
    and removes it when it closes, so that while it is open the module's output
    appears in the editor instead of the console.

    push() and remove() run on the message thread, print() on whatever thread
    the engine runs on; a byte spin flag guards the list, so printing never
    waits longer than one push or remove. Room for a few printers is reserved
    up front, so an ordinary push does not grow the list under the flag.
*/
class PrinterStack final : public Engine::Printer
{
public:
    PrinterStack();

    PrinterStack(const PrinterStack&) = delete;
    PrinterStack& operator=(const PrinterStack&) = delete;

    /** Makes the printer the top. Not owned; it must be removed before it dies. */
    void push(Engine::Printer* printer);

    /** Removes every occurrence of the printer. */
    void remove(Engine::Printer* printer);

    /** Hands the text to the top printer; dropped when the stack is empty. Any thread. */
    void print(Engine& engine, const char* text, int length) override;

private:
    SpinFlag flag;
    std::vector<Engine::Printer*> printers;
};

} // namespace lua
