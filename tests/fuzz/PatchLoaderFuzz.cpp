// The patch loader with the program's own operators: the input is the text of
// a "Patch" section, restored as a host would restore a document that holds
// it. A refused or invalid patch must leave the core working.

#include "root/PluginProcess.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
// The core reads and writes its files below a home of its own.
void useTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("tav-fuzz-home-" + juce::String(getpid()));
    home.getChildFile(".config").createDirectory();
    home.getChildFile(".local/share").createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
}

struct Core
{
    Core()
    {
        useTemporaryHome();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
        process.reset(static_cast<PluginProcess*>(createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PluginProcess> process;
};

Core& core()
{
    static Core instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    core();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Program Version=\"1\" Application=\"Tavrelion\" Name=\"Fuzz\"><Parameters/>";
    text.write(data, size);
    text << "</Program>";

    // The host-state form: magic, length, text, zero.
    juce::MemoryBlock state;
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)text.getDataSize());
    state.append("VC2!", 4);
    state.append(&length, 4);
    state.append(text.getData(), text.getDataSize());
    state.append("", 1);

    auto& process = *core().process;
    process.setStateInformation(state.getData(), (int)state.getSize());

    juce::MemoryBlock saved;
    process.getStateInformation(saved);

    if (saved.isEmpty())
        std::abort();

    return 0;
}
