#pragma once

#include <cstddef>
#include <vector>

/** An asset package carried in the program image: its bytes and length, put
    there at build time by the packer (apps/tools/vkbpack).
*/
struct EmbeddedPackage
{
    const char* name = nullptr;     // mount name, e.g. "plugin"
    const char* fileName = nullptr; // e.g. "plugin.vkb"
    const unsigned char* data = nullptr;
    size_t size = 0;
};

/** The built-in packages in mount order: framework, plugin, linux32. The
    bytes are read-only and live as long as the program image.
*/
std::vector<EmbeddedPackage> getEmbeddedPackages();
