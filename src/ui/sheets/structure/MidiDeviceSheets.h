#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The sheets of the MIDI input and output modules: the general rows, then
    "Parameters" with the device picker over "device". The device names come
    from the editor each time a list opens; "Host" is offered only in the
    plug-in. Each maker leaves showProperties() to the caller, who owns the
    sheet. Message thread.
*/

/** "Source": "None", "Host" in the plug-in, then the system's MIDI inputs. */
std::unique_ptr<ModuleProperties> makeMidiInputProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor);

/**
    "Destination": "None", "Host" in the plug-in, the mixer's tracks (stored by
    track id) and the system's MIDI outputs; it also re-reads its choice when
    the module announces a new destination. An editor without a mixer has no
    tracks to offer and shows no "Destination".
*/
std::unique_ptr<ModuleProperties> makeMidiOutputProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor);
