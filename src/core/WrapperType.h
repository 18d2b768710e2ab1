#pragma once

/** The wrapper type of the most recently built processor core (1 a VST 2
    plug-in, 7 the standalone program, 0 before any). Any thread.
*/
int getProgramWrapperType() noexcept;
bool isStandaloneWrapper() noexcept;

/** "vst", "vst3", "au", "au3", "rtas", "aax", "standalone" or "undefined". */
const char* getWrapperTypeName(int wrapperType) noexcept;

void setProgramWrapperType(int wrapperType) noexcept;

/** The program's number for one of JUCE's wrapper types (whose own numbering
    differs): 1 VST 2, 2 VST 3, 3 AU, 4 AUv3, 6 AAX, 7 standalone, 0 others.
*/
int toProgramWrapperType(int juceWrapperType) noexcept;

/**
    Whether a core of that wrapper type loads the "DefaultPreset" setting when
    it starts (the preset manager asks the same). No wrapper does: a new
    instance always starts from the default document.
*/
bool isDefaultPresetEnabled(int wrapperType) noexcept;
