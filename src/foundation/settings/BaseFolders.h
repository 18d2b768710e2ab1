#pragma once

#include <juce_core/juce_core.h>

/** The user's base folders: home, configuration (settings and log) and data
    (library). Everything that touches the user's files takes them from here,
    so tests can point the program at a temporary home.
*/
struct BaseFolders
{
    juce::File home;   // HOME, else the system's idea of the home folder
    juce::File config; // XDG_CONFIG_HOME, else ~/.config
    juce::File data;   // XDG_DATA_HOME, else ~/.local/share

    /** Reads HOME, XDG_CONFIG_HOME and XDG_DATA_HOME now. An unset or empty
        variable gives the default; a relative one counts from the home folder.
    */
    static BaseFolders fromEnvironment();
};
