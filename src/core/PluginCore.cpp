#include "core/PluginCore.h"

#include "core/WrapperType.h"
#include "foundation/DefaultCommands.h"
#include "foundation/FileSystemImpl.h"
#include "foundation/ProductInfo.h"
#include "foundation/Settings.h"
#include "foundation/StringResourceHolder.h"
#include "ugen/UgEngine.h"

PluginCore::PluginCore(int numInputs, int numOutputs, bool addToOutputsFlag, const BusesProperties& buses)
    : juce::AudioProcessor(buses), instanceLog(std::make_unique<logging::InstanceLog>()),
      constructionInputs(numInputs), constructionOutputs(numOutputs), addToOutputs(addToOutputsFlag)
{
    const auto programWrapperType = toProgramWrapperType((int)wrapperType);
    setProgramWrapperType(programWrapperType);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapperType;

    log(juce::String("Running as ") + getWrapperTypeName(programWrapperType));

    log("Opening preferences file");
    settings = settings::openSettingsFile();
    log(settings != nullptr ? "Preferences opened OK" : "Preferences not found");

    if (settings::isGlobalCrashHandlerEnabled(settings.get()))
    {
        log("Installing global crash handler");
        logging::installCrashHandler();
    }

    log("Creating filesystem");
    fileSystem = filesystem::createFileSystem(settings::getLibraryRoot(settings.get()));

    log("Opening factory presets");
    factoryPresets = StringResourceHolder::getInstance()->getResource("plugin/default.xml");

    log("Creating document for current state");

    log("Creating audio renderer");
    engine = UgEngine::create();

    audioConfig.prepared.store(false);
    audioConfig.sampleRate.store(44100.0f);

    keyboard::addCoreCommands(shortcuts);
}

PluginCore::~PluginCore() = default;

void PluginCore::log(const juce::String& text) const
{
    if (instanceLog != nullptr)
        instanceLog->log(text);
}

juce::PropertiesFile* PluginCore::getSettings() const
{
    return settings.get();
}

void PluginCore::finishSetup()
{
    log("Setting preset state to default");
    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    sections.setToDefault();
}

const juce::String PluginCore::getName() const
{
    return product::name;
}

const juce::String PluginCore::getProgramName(int)
{
    return {};
}

void PluginCore::prepareToPlay(double sampleRate, int blockSize)
{
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    preparedBlockSize = blockSize;

    const juce::ScopedLock lock(getCallbackLock());
    engine->setSampleRate((float)sampleRate);

    if (inputs != appliedInputs || outputs != appliedOutputs)
    {
        appliedInputs = inputs;
        appliedOutputs = outputs;
        numChannelsChanged(inputs, outputs);
    }

    prepareProcessing(sampleRate, blockSize);

    audioConfig.prepared.store(true);
    audioConfig.sampleRate.store((float)sampleRate);
    audioConfig.numInputs.store(inputs);
    audioConfig.numOutputs.store(outputs);
}

void PluginCore::releaseResources()
{
    audioConfig.prepared.store(false);
    const juce::ScopedLock lock(getCallbackLock());
    releaseProcessing();
}

void PluginCore::reset()
{
    const juce::ScopedLock lock(getCallbackLock());
    resetEngine();
}

void PluginCore::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            proxyPlayHead.setPosition(*position);

    buffer.clear();
    midi.clear();
    processedBlocks.fetch_add(1, std::memory_order_relaxed);
}

void PluginCore::getStateInformation(juce::MemoryBlock& destination)
{
    juce::XmlElement document("Document");
    document.setAttribute("Version", 1);
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        sections.save(document);
    }
    copyXmlToBinary(document, destination);
}

void PluginCore::setStateInformation(const void* data, int sizeInBytes)
{
    // A state that is not ours leaves the document as it was.
    auto document = getXmlFromBinary(data, sizeInBytes);
    if (document == nullptr || !document->hasTagName("Document"))
    {
        log("Ignoring a host state that is not a document");
        return;
    }

    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    if (!sections.load(*document))
        log("The host state held a section that could not be loaded");
}
