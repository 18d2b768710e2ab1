// The ".fxp" and ".fxb" readers: a header with lengths that must be checked,
// then a chunk of XML text.

#include "FuzzFile.h"
#include "foundation/files/PresetFileReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = writeFuzzFile("fxp", data, size).getFullPathName();
    filesystem::readFxpChunk(path);
    filesystem::readFxbChunk(path);
    filesystem::readPresetDocument(path, 1);
    filesystem::readPresetDocument(path, 2);
    return 0;
}
