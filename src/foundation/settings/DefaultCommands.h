#pragma once

namespace keyboard
{

class Shortcuts;

/**
    The program's command table, in the order the processor core registers it.

    addCoreCommands adds the groups "File", "Edit", "Menu" and "Browser" with
    their 22 commands; addProcessCommands then adds the eleven groups from
    "Windows" to "Sequencer Editor" with 143 commands, putting "file--export" and
    "file--import" into the existing "File" group. Call them once each, in this
    order, on an empty table, before applying stored "KeyBindings".
*/
void addCoreCommands(Shortcuts& shortcuts);
void addProcessCommands(Shortcuts& shortcuts);

} // namespace keyboard
