#pragma once

class Metre;

/**
    Whether the header may edit the song's metre: only a single tempo or time
    signature can be edited there (a map of changes is only displayed), and
    inside a plug-in host the host owns the tempo, and the time signature too
    unless the program syncs internally. Message thread.
*/
bool isTempoEditableInApp(const Metre& metre);
bool isMetreEditableInApp(const Metre& metre, bool internalSync);
