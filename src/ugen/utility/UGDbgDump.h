#pragma once

#include "ugen/engine/Module.h"
#include "ugen/utility/DumpFileWriter.h"

/**
    Type 0: a diagnostic sink that writes its input, or a timing or load
    signal, as 16-bit mono PCM into "dbgdump<id>.wav".

    Modes (event 32): 0 the input x gain (event 12), 1 slice markers, 2 chunk
    markers, 3 voice load. The file goes into the folder chosen with
    setDumpFolder(), else the system's temporary folder, never the process's
    current folder; it is created by a writer thread, never overwrites an
    existing file, and is completed with the engine's sample rate in its header
    when the module is destroyed.
*/
class UGDbgDump : public Module
{
public:
    static constexpr int typeId = 0;

    UGDbgDump();
    ~UGDbgDump() override;
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool beginBlock() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

    /** Message thread: the folder for dump files created from now on; empty means the temporary folder. */
    static void setDumpFolder(const std::string& folder);
    static std::string getDumpFolder();

    /** 32767 x x x gain, truncated, kept to its low 16 bits. */
    static std::int16_t convert(float x, float gain) noexcept;

private:
    const float* in = nullptr;
    int stride = 0;
    std::unique_ptr<DumpFileWriter> writer;
    std::int64_t total = 0;
    float gain = 1.0f;
    int mode = 0;
    bool marker = true;
};
