/*
 * Carries out the pool views' desktop requests with JUCE file choosers, the program's alert
 * dialogs, xdg-open and the trash folder. Both file dialogs run through one launcher that holds
 * the chooser while it is open, and their results arrive later through the callback handed in. A
 * single shared instance is made on first request and goes with JUCE's shutdown objects.
 */
#include "ui/browsers/views/PoolDesktop.h"

#include "widgets/popup/ShowAlertMessage.h"

#include <vector>

namespace
{
class AnswerYesNo : public PopupAlertDialogCallback
{
public:
    explicit AnswerYesNo(std::function<void(bool)> a) : answered(std::move(a)) {}
    // Result 1 means yes; any other result is passed on as false.
    void callback(int result) override { answered(result == 1); }

private:
    std::function<void(bool)> answered;
};

class JucePoolDesktop : public PoolDesktop
{
public:
    void chooseFilesToOpen(const juce::String& title, const juce::String& patterns,
                           FilesChosen chosen) override
    {
        launch(std::make_unique<juce::FileChooser>(title, juce::File(), patterns, true),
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

    void showMessage(const juce::String& message, juce::Component* about) override
    {
        showAlertMessage(3, message, nullptr, about);
    }

    void askYesNo(const juce::String& message, juce::Component* about,
                  std::function<void(bool)> answered) override
    {
        showYesNoAlert(1, message, new AnswerYesNo(std::move(answered)), about);
    }

    void reveal(const juce::File& fileOrFolder) override
    {
        // A file is shown by opening the folder that holds it. A path that no longer exists is
        // treated the same way, so a missing file still opens its folder if that is there.
        const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();

        if (!folder.isDirectory())
            return;

        // Finished helpers are reaped here, so none is left behind as a zombie for long.
        helpers.erase(std::remove_if(helpers.begin(), helpers.end(), [](auto& p) { return !p->isRunning(); }),
                      helpers.end());

        auto helper = std::make_unique<juce::ChildProcess>();

        // The folder is an argument of its own, so spaces in its path need no quoting. Flags of 0
        // capture no output, so nobody has to read from the helper. A helper that fails to start
        // is dropped here.
        if (helper->start(juce::StringArray{"xdg-open", folder.getFullPathName()}, 0))
            helpers.push_back(std::move(helper));
    }

    bool moveToTrash(const juce::File& file) override
    {
        // A fresh home has no trash yet; the desktop's own place for it is made, as file managers do.
        const juce::File oldTrash("~/.Trash"), trash("~/.local/share/Trash/files");

        // JUCE's moveToTrash on Linux tries these two folders and fails when neither exists, so
        // one has to be there before the call.
        if (file.exists() && !oldTrash.isDirectory() && !trash.isDirectory())
            trash.createDirectory();

        return file.moveToTrash();
    }

private:
    void launch(std::unique_ptr<juce::FileChooser> chooser, int flags, FilesChosen chosen)
    {
        // One dialog at a time: the one still open is the one answered.
        current = std::move(chooser);
        // The call returns at once, so the chooser has to live on in current until the user
        // answers.
        current->launchAsync(flags,
                             [this, chosen = std::move(chosen)](const juce::FileChooser& fc)
                             {
                                 auto results = fc.getResults();
                                 // Empty File entries are dropped, so a dialog closed without a
                                 // choice reaches chosen as an empty array.
                                 results.removeIf([](const juce::File& f) { return f == juce::File(); });
                                 chosen(results);
                             });
    }

    std::unique_ptr<juce::FileChooser> current;
    std::vector<std::unique_ptr<juce::ChildProcess>> helpers;
};
} // namespace

std::unique_ptr<PoolDesktop> makeJucePoolDesktop()
{
    return std::make_unique<JucePoolDesktop>();
}

namespace
{
/** Deleted with the toolkit's other shared objects at shutdown; made again if the toolkit starts again. */
struct SharedDesktop : public juce::DeletedAtShutdown
{
    // Clearing the pointer makes the next getJucePoolDesktop call build a new object instead of
    // using the deleted one.
    ~SharedDesktop() override { instance = nullptr; }

    std::unique_ptr<PoolDesktop> desktop = makeJucePoolDesktop();
    static SharedDesktop* instance;
};

SharedDesktop* SharedDesktop::instance = nullptr;
} // namespace

PoolDesktop& getJucePoolDesktop()
{
    if (SharedDesktop::instance == nullptr)
        SharedDesktop::instance = new SharedDesktop();
    // The holder keeps ownership; the reference is good only until shutdown deletes it.
    return *SharedDesktop::instance->desktop;
}
