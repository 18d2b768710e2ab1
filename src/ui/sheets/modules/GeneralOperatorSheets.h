#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The sheets of the general operators that add one "Parameters" row of their
    own after the general, event and help rows: each maker reads the type's
    help text, makes the sheet and leaves showProperties() to the caller, who
    owns the sheet. Each throws std::bad_cast out of showProperties() when the
    operator lacks the attribute its row edits. Message thread.
*/

/** "Key": the key-press display over "key", each key set or cleared one undo step. */
std::unique_ptr<ModuleProperties> makeKeyPressProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor);

/** "Type Check": the wrapping expression over "check"; Return commits instead of breaking the line. */
std::unique_ptr<ModuleProperties> makeTypeCheckProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor);

/** "Label" over "label"; the patch broadcasts after each change and its undo, so links are found again. */
std::unique_ptr<ModuleProperties> makeSendReceiveProperties(Operator& op, PropertiesDisplay& display,
                                                            ModuleSheetEditor& editor);

/** "Argument Defaults", then "Match Notes" over "matchNotes" (MIDI branch, MIDI delay). */
std::unique_ptr<ModuleProperties> makeMidiMatchNotesProperties(Operator& op, PropertiesDisplay& display,
                                                               ModuleSheetEditor& editor);

/** As makeMidiMatchNotesProperties, for "set channel". */
std::unique_ptr<ModuleProperties> makeSetChannelProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor);

/** As makeMidiMatchNotesProperties, for "set key". */
std::unique_ptr<ModuleProperties> makeSetKeyProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);

/** "Channel" over "channel", held within the attribute's range (1 to 32). */
std::unique_ptr<ModuleProperties> makeCvOutProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor);

/** "Parameter" over "parameter", held within the attribute's range (0 to 255). */
std::unique_ptr<ModuleProperties> makeParameterProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor);
