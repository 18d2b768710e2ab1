#include "ui/pages/mixer/PluginFileScan.h"

#include "hosting/mixer/PluginScanner.h"

namespace
{
/** Waits for the scan to end, tells, then deletes itself once the scanner's notification is over. */
class EndWatch : private mixer::PluginScanner::Listener
{
public:
    EndWatch(mixer::PluginScanner& s, std::function<void()> f) : scanner(s), finished(std::move(f))
    {
        scanner.addListener(this);
    }

private:
    void scanStateChanged(mixer::PluginScanner&, int newState) override
    {
        if (newState != mixer::PluginScanner::idle || done)
            return;
        done = true;
        scanner.removeListener(this);
        juce::MessageManager::callAsync(
            [this]
            {
                auto tell = std::move(finished);
                delete this;
                tell();
            });
    }

    mixer::PluginScanner& scanner;
    std::function<void()> finished;
    bool done = false;
};
} // namespace

namespace pluginfilescan
{

juce::AudioPluginFormat* findFormatFor(juce::AudioPluginFormatManager& formats, const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path))
        return nullptr;
    const juce::File file(path);
    if (!file.existsAsFile())
        return nullptr;
    // The program's own formats have no files and claim every path.
    for (auto* format : formats.getFormats())
        if (format->canScanForPlugins() && format->fileMightContainThisPluginType(path))
            return format;
    return nullptr;
}

bool start(mixer::PluginScanner& scanner, juce::AudioPluginFormat& format, const juce::String& path,
           bool useSeparateProcess, filesystem::FileSystem* library, logging::InstanceLog* log,
           std::function<void()> finished)
{
    if (scanner.getState() != mixer::PluginScanner::idle)
        return false;
    new EndWatch(scanner, std::move(finished));
    // A refused start still passes through idle, which tells and ends the watch.
    scanner.startFiles(format, juce::StringArray(path), useSeparateProcess, library, log);
    return true;
}

} // namespace pluginfilescan
