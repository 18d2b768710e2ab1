/*
 * Checks, loads and saves VST 2 program and bank files for a hosted plug-in, and runs the choosers
 * that ask for them. A load goes from the chooser's callback to loadFromFile, which reads the
 * bytes, puts them through isWellFormed and only then hands them to JUCE's reader. A save collects
 * the plug-in's state in memory before replaceWhole touches the target. Both dialogs share one
 * chooser slot, so opening either replaces what the slot held, while each direction remembers its
 * own folder.
 */
#include "hosting/graph/PluginProgramFile.h"

#include "foundation/files/ReplaceWhole.h"
#include "foundation/settings/ProductInfo.h"

#include <cstring>

namespace programfile
{
namespace
{
// Offsets in the big-endian layouts of the VST 2 program and bank files.
constexpr size_t headerBytes = 28;        // magic, byte size, kind, version, id, plug-in version, count
constexpr size_t countOffset = 24;        // programs of a bank, parameters of a program
constexpr size_t nameBytes = 28;          // a program's name, NUL-terminated
constexpr size_t programHeaderBytes = 56; // header and name, before a program's parameters
constexpr size_t bankHeaderBytes = 156;   // header and 128 reserved bytes, before a bank's programs
// A chunk's four-byte length follows the fixed part directly: 28 + 28 = 56 in a program, 28 + 128
// = 156 in a bank.
constexpr size_t presetChunkSizeOffset = 56;
constexpr size_t bankChunkSizeOffset = 156;
constexpr int maxFormatVersion = 2;

// Goes through int32 so that the sign survives: ff ff ff ff reads as -1, not 4294967295, and
// callers can reject it with a test below zero. The caller has checked that four bytes exist at
// the offset.
juce::int64 readInt(const unsigned char* data, size_t offset)
{
    return static_cast<juce::int32>(juce::ByteOrder::bigEndianInt(data + offset));
}

bool hasMagic(const unsigned char* data, size_t offset, const char* magic)
{
    return std::memcmp(data + offset, magic, 4) == 0;
}

// A name that fills all 28 bytes without a NUL fails, since reading it as a C string would run on
// into the data behind it.
bool nameEndsInside(const unsigned char* data, size_t offset)
{
    return std::memchr(data + offset, 0, nameBytes) != nullptr;
}

/** One program at the offset: its header, name and parameters lie inside the data. */
bool programFits(const unsigned char* data, size_t size, size_t offset, juce::int64 expectedParameters)
{
    // The size test stands first: it short-circuits the magic reads, which check no bounds
    // themselves.
    if (offset + programHeaderBytes > size || !hasMagic(data, offset, "CcnK") || !hasMagic(data, offset + 8, "FxCk"))
        return false;
    const auto parameters = readInt(data, offset + countOffset);
    // A negative expectedParameters accepts any count; otherwise the count must match exactly.
    if (parameters < 0 || (expectedParameters >= 0 && parameters != expectedParameters))
        return false;
    // Each parameter takes 4 bytes, so 10 of them need 56 + 40 = 96. The sum is 64-bit because the
    // largest count times 4 exceeds 32 bits.
    return nameEndsInside(data, offset + headerBytes) &&
           static_cast<juce::uint64>(offset + programHeaderBytes) + static_cast<juce::uint64>(parameters) * 4 <= size;
}

bool chunkFits(const unsigned char* data, size_t size, size_t sizeOffset)
{
    if (sizeOffset + 4 > size)
        return false;
    const auto chunk = readInt(data, sizeOffset);
    // A length of 100 at offset 56 needs a file of at least 60 + 100 = 160 bytes; bytes left over
    // are accepted.
    return chunk >= 0 && static_cast<juce::uint64>(sizeOffset + 4) + static_cast<juce::uint64>(chunk) <= size;
}
} // namespace

bool isWellFormed(const void* bytes, size_t size, int currentProgram)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    // The lower bound lets the header fields be read below without further checks.
    if (data == nullptr || size < headerBytes || size > static_cast<size_t>(maxProgramFileBytes))
        return false;
    if (!hasMagic(data, 0, "CcnK") || readInt(data, 12) > maxFormatVersion)
        return false;

    if (hasMagic(data, 8, "FxCk"))
        return programFits(data, size, 0, -1);

    // The size must reach 56 before the name is searched, as the name occupies bytes 28 to 55.
    if (hasMagic(data, 8, "FPCh"))
        return size >= programHeaderBytes && nameEndsInside(data, headerBytes) &&
               chunkFits(data, size, presetChunkSizeOffset);

    if (hasMagic(data, 8, "FBCh"))
        return chunkFits(data, size, bankChunkSizeOffset);

    if (hasMagic(data, 8, "FxBk"))
    {
        const auto programs = readInt(data, countOffset);
        // This also rejects a bank of no programs, since no current program is below 0.
        if (programs < 0 || currentProgram < 0 || currentProgram >= programs || bankHeaderBytes > size)
            return false;
        // The first program is checked alone because its parameter count gives the stride to all
        // the others.
        if (!programFits(data, size, bankHeaderBytes, -1))
            return false;
        const auto parameters = readInt(data, bankHeaderBytes + countOffset);
        // With 10 parameters the stride is 96 bytes, so program 2 starts at 156 + 2 * 96 = 348.
        const auto programBytes = programHeaderBytes + static_cast<size_t>(parameters) * 4;
        // Bounds the loop by the file's size before it starts. The stride already fits in the
        // file, so the 64-bit product cannot overflow.
        if (static_cast<juce::uint64>(bankHeaderBytes) + static_cast<juce::uint64>(programs) * programBytes > size)
            return false;
        // Programs with differing parameter counts are refused, as the fixed stride would miss
        // their headers.
        for (juce::int64 i = 0; i < programs; ++i)
            if (!programFits(data, size, bankHeaderBytes + static_cast<size_t>(i) * programBytes, parameters))
                return false;
        return true;
    }
    return false;
}

bool loadFromFile(juce::AudioProcessor* processor, const juce::File& file)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*>(processor);
    // The size is tested before loading so that an oversized file is never brought into memory;
    // isWellFormed tests the bytes actually read.
    if (instance == nullptr || !file.existsAsFile() || file.getSize() > maxProgramFileBytes)
        return false;

    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || !isWellFormed(data.getData(), data.getSize(), instance->getCurrentProgram()))
        return false;
    return juce::VSTPluginFormat::loadFromFXBFile(instance, data.getData(), data.getSize());
}

bool saveToFile(juce::AudioProcessor* processor, const juce::File& file, bool bank)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*>(processor);
    if (instance == nullptr)
        return false;

    juce::MemoryBlock data;
    // Fetched first as the fallback: for a plug-in that is not VST 2, saveToFXBFile leaves the
    // block as it is, and this plain state is what gets written.
    if (bank)
        instance->getStateInformation(data);
    else
        instance->getCurrentProgramStateInformation(data);
    juce::VSTPluginFormat::saveToFXBFile(instance, data, bank);

    return filesystem::replaceWhole(file, data.getData(), data.getSize());
}
} // namespace programfile

namespace
{
juce::File& lastLoadFolder()
{
    static juce::File folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return folder;
}

juce::File& lastSaveFolder()
{
    static juce::File folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return folder;
}

/** The one chooser open at a time; kept alive until it reports. */
std::unique_ptr<juce::FileChooser>& openChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}
} // namespace

// The bank flag only picks the chooser's filter; what is loaded follows from the magic inside the
// file.
void loadPluginProgramFile(juce::AudioProcessor* processor, bool bank)
{
    if (dynamic_cast<juce::AudioPluginInstance*>(processor) == nullptr)
        return;

    auto& chooser = openChooser();
    chooser = std::make_unique<juce::FileChooser>("Open", lastLoadFolder(), bank ? "*.fxb" : "*.fxp", true);
    auto* target = processor;
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [target](const juce::FileChooser& chosen)
                         {
                             const auto file = chosen.getResult();
                             // A cancelled chooser reports an empty File.
                             if (file == juce::File())
                                 return;
                             if (file.existsAsFile() && file.hasReadAccess())
                                 lastLoadFolder() = file.getParentDirectory();
                             programfile::loadFromFile(target, file);
                         });
}

void savePluginProgramFile(juce::AudioProcessor* processor, bool bank)
{
    if (dynamic_cast<juce::AudioPluginInstance*>(processor) == nullptr)
        return;

    // A program name may hold characters a file name cannot: "Lead/Bass" is proposed as
    // "LeadBass.fxp".
    const auto proposed = lastSaveFolder().getChildFile(
        bank ? juce::String("bank.fxb")
             : juce::File::createLegalFileName(processor->getProgramName(processor->getCurrentProgram())) + ".fxp");

    auto& chooser = openChooser();
    chooser = std::make_unique<juce::FileChooser>("Save", proposed, bank ? "*.fxb" : "*.fxp", true);
    auto* target = processor;
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [target, bank](const juce::FileChooser& chosen)
                         {
                             auto file = chosen.getResult();
                             if (file == juce::File())
                                 return;
                             file = file.withFileExtension(bank ? "fxb" : "fxp");
                             // Remembered before writing, so the folder is kept even when the save
                             // fails.
                             lastSaveFolder() = file.getParentDirectory();
                             if (!programfile::saveToFile(target, file, bank))
                                 juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                                                  .withIconType(juce::MessageBoxIconType::WarningIcon)
                                                                  .withTitle(product::name)
                                                                  .withMessage("Could not write to requested file")
                                                                  .withButton(TRANS("OK")),
                                                              nullptr);
                         });
}
