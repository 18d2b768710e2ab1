/*
 * Looks up folders and files directly in a packed byte block, without building an index. Each
 * public lookup takes the same route: findDirectory descends from the root along the path,
 * readLists decodes the records of the directory where it stopped, and the entries are then
 * matched against the path's last component or turned into sorted names. Offsets and lengths from
 * the block are range-checked in readLists, so the other methods use its entries without testing
 * them again. Decoded entries live in local vectors, so lookups share nothing but the unchanging
 * block.
 */
#include "foundation/resources/ResourceBundle.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
// Four id bytes and a four-byte version; the root directory starts right behind them.
constexpr uint32_t headerSize = 8;
constexpr uint32_t formatVersion = 1;

// Cuts at the first slash: "a/b/c" gives head "a" and tail "b/c", while "a" gives an empty tail.
// head must not be the same string as path, because it is written before the tail is cut from
// path.
void splitFirst(const std::string& path, std::string& head, std::string& tail)
{
    const auto slash = path.find('/');

    if (slash == std::string::npos)
    {
        head = path;
        tail.clear();
    }
    else
    {
        head = path.substr(0, slash);
        tail = path.substr(slash + 1);
    }
}

std::string lastComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

ResourceBundle::ResourceBundle(uint32_t sizeToUse, const unsigned char* dataToUse)
    : size(sizeToUse), data(dataToUse), root(dataToUse + headerSize)
{
    // The id comparison reads four bytes, so they must exist first. A block of 4 to 7 bytes with a
    // wrong id therefore fails on the id, not on its length.
    if (data == nullptr || size < 4)
        throw std::runtime_error("Could not open resource file.");

    if (std::memcmp(data, "ZqVb", 4) != 0)
        throw std::runtime_error("Resource file contains invalid header id.");

    // A package cut off inside its version field cannot say which version it
    // is; it is as unreadable as one that is too short.
    if (size < headerSize)
        throw std::runtime_error("Could not open resource file.");

    if (readU32(data + 4) != formatVersion)
        throw std::runtime_error("Resource file contains newer version.");
}

uint32_t ResourceBundle::readU32(const unsigned char* p) noexcept
{
    // Little-endian, put together byte by byte, so neither the alignment of p nor the host's byte
    // order matters: bytes 2C 01 00 00 give 300. The caller must have made sure that four bytes
    // are readable.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// A directory is a folder list followed directly by a file list, each ended by a name length of
// zero. A folder record is name length, name, directory offset; a file record is name length,
// name, size, offset. Either output may be null.
void ResourceBundle::readLists(const unsigned char* directory, std::vector<Entry>* folders,
                               std::vector<Entry>* files) const
{
    // Our packages are built with the program, but a damaged image must not
    // send a lookup outside the block: every record is checked against it.
    const auto* end = data + size;
    auto* p = directory;

    // Hands out the next count bytes and moves on. Comparing with the bytes left, instead of
    // computing p + count, keeps a huge length from forming a pointer beyond the block.
    auto take = [&](size_t count)
    {
        if (p < data || (size_t)(end - p) < count)
            throw std::runtime_error("Resource file is damaged.");

        auto* here = p;
        p += count;
        return here;
    };

    auto list = [&](std::vector<Entry>* out, bool isFileList)
    {
        for (;;)
        {
            const auto nameLength = readU32(take(4));

            if (nameLength == 0)
                return;

            auto* name = take(nameLength);
            Entry e{std::string(reinterpret_cast<const char*>(name), nameLength), readU32(take(4)), 0};

            if (isFileList)
            {
                e.second = readU32(take(4));

                // For files, first is the size and second the offset. The first test keeps the
                // subtraction from wrapping, and subtracting avoids a sum that could overflow 32
                // bits. In a 100-byte block, offset 90 accepts size 10 and rejects 11.
                if (e.second > size || e.first > size - e.second)
                    throw std::runtime_error("Resource file is damaged.");
            }
            else if (e.first < headerSize || e.first >= size)
            {
                // A directory cannot start inside the header. Only its start is checked here; take
                // checks its records once the walk gets there.
                throw std::runtime_error("Resource file is damaged.");
            }

            if (out != nullptr)
                out->push_back(std::move(e));
        }
    };

    // Runs even when folders is null, because the file list begins where the folder list ends.
    list(folders, false);

    if (files != nullptr)
        list(files, true);
}

const unsigned char* ResourceBundle::findDirectory(const std::string& path,
                                                   const unsigned char* directory) const
{
    std::string head, tail, rest = path;

    // Each round uses up one component, so the walk ends even if folder offsets form a circle.
    // Once the path is used up, head is empty and matches nothing, since a zero name length ends a
    // list and no entry can have an empty name.
    for (;;)
    {
        splitFirst(rest, head, tail);

        std::vector<Entry> folders;
        readLists(directory, &folders, nullptr);

        // The first of two entries with one name counts.
        auto found =
            std::find_if(folders.begin(), folders.end(), [&](const Entry& e) { return e.name == head; });

        if (found == folders.end())
            return directory;

        directory = data + found->first;
        rest = tail;
    }
}

// A damaged record met on the way throws here as well; it does not count as a missing file.
bool ResourceBundle::exists(const std::string& path) const
{
    std::vector<Entry> files;
    readLists(findDirectory(path, root), nullptr, &files);
    const auto name = lastComponent(path);
    return std::any_of(files.begin(), files.end(), [&](const Entry& e) { return e.name == name; });
}

ResourceBundle::File ResourceBundle::getFile(const std::string& path) const
{
    std::vector<Entry> files;
    readLists(findDirectory(path, root), nullptr, &files);
    const auto name = lastComponent(path);

    for (auto& e : files)
        if (e.name == name)
            return {e.first, data + e.second};

    throw std::runtime_error("Could not find file " + name);
}

std::vector<std::string> ResourceBundle::sortedNames(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;

    for (auto& e : entries)
        names.push_back(e.name);

    // unique drops only neighbouring duplicates, so sorting must come first: b, a, b becomes a, b,
    // b and then a, b.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> ResourceBundle::listFolders(const std::string& path) const
{
    std::vector<Entry> folders;
    readLists(findDirectory(path, root), &folders, nullptr);
    return sortedNames(folders);
}

std::vector<std::string> ResourceBundle::listFiles(const std::string& path) const
{
    std::vector<Entry> files;
    readLists(findDirectory(path, root), nullptr, &files);
    return sortedNames(files);
}
