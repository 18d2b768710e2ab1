/*
 * Opens native file dialogs for scale files and passes the picked files to the caller's callback,
 * with an empty array when nothing was picked. Both public calls only choose the flags and share
 * launch(), which keeps the dialog's object in `current` while it is open. One instance serves the
 * program, made on first use and kept in SharedChooser.
 */
#include "ui/browsers/views/ScaleFileChooser.h"

namespace scale
{
namespace
{
class JuceScaleFileChooser : public ScaleFileChooser
{
public:
    void chooseFilesToOpen(const juce::String& title, const juce::File& folder, const juce::String& patterns,
                           FilesChosen chosen) override
    {
        launch(std::make_unique<juce::FileChooser>(title, folder, patterns, true),
               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                   juce::FileBrowserComponent::canSelectMultipleItems,
               std::move(chosen));
    }

    void chooseFileToSave(const juce::String& title, const juce::File& initial, const juce::String& patterns,
                          FilesChosen chosen) override
    {
        launch(std::make_unique<juce::FileChooser>(title, initial, patterns, true),
               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                   juce::FileBrowserComponent::warnAboutOverwriting,
               std::move(chosen));
    }

private:
    void launch(std::unique_ptr<juce::FileChooser> chooser, int flags, FilesChosen chosen)
    {
        // One dialog at a time: the one still open is the one answered.
        current = std::move(chooser);
        // launchAsync() returns before the user answers, so the FileChooser has to be a member: a
        // local one would be destroyed with its dialog still open.
        current->launchAsync(flags,
                             [chosen = std::move(chosen)](const juce::FileChooser& fc)
                             {
                                 auto results = fc.getResults();
                                 // Blank entries are dropped so that callers can take an empty
                                 // array as the one sign of a cancelled dialog.
                                 results.removeIf([](const juce::File& f) { return f == juce::File(); });
                                 chosen(results);
                             });
    }

    std::unique_ptr<juce::FileChooser> current;
};
} // namespace

namespace
{
/** Deleted with the toolkit's other shared objects at shutdown; made again if the toolkit starts again. */
struct SharedChooser : public juce::DeletedAtShutdown
{
    // Clearing the pointer makes the next getJuceScaleFileChooser() create a new object instead of
    // returning a deleted one.
    ~SharedChooser() override { instance = nullptr; }

    JuceScaleFileChooser chooser;
    static SharedChooser* instance;
};

SharedChooser* SharedChooser::instance = nullptr;
} // namespace

ScaleFileChooser& getJuceScaleFileChooser()
{
    if (SharedChooser::instance == nullptr)
        SharedChooser::instance = new SharedChooser();
    return SharedChooser::instance->chooser;
}
} // namespace scale
