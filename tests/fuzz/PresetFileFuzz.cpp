// The readers of preset and bank documents in the user's library, and the
// check every preset must pass.

#include "FuzzFile.h"
#include "core/presets/PresetReader.h"
#include "foundation/files/PresetFileReaders.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& file = writeFuzzFile("xml", data, size);
    const auto path = file.getFullPathName();

    for (const auto& element :
         {filesystem::readPresetDocument(path, 0), filesystem::readBankDocument(path + "/1", 0)})
    {
        if (element == nullptr)
            continue;

        try
        {
            PresetReader::checkPreset(*element);
        }
        catch (const std::runtime_error&)
        {
        }

        for (int n = 0; n < 3; ++n)
            PresetReader::copyEntry(element.get(), n);
    }

    return 0;
}
