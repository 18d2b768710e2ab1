#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** One mounted asset package: a read-only block holding a tree of folders and
    files ("ZqVb", format version 1).

    The bundle copies nothing and indexes nothing: every lookup walks the
    directory records along the path. The block belongs to whoever mounted it
    and must outlive the bundle. Every record read is checked against the
    block; one that points outside it throws std::runtime_error
    "Resource file is damaged." from the lookup.

    Read-only after construction; any thread may look files up at once.
*/
class ResourceBundle
{
public:
    /** A file's bytes inside the package. */
    struct File
    {
        uint32_t size = 0;
        const unsigned char* data = nullptr;
    };

    /** Checks the header; throws std::runtime_error with "Could not open
        resource file." (fewer than 8 bytes), "Resource file contains invalid
        header id." (magic) or "Resource file contains newer version."
        (format version other than 1).
    */
    ResourceBundle(uint32_t size, const unsigned char* data);

    ResourceBundle(const ResourceBundle&) = delete;
    ResourceBundle& operator=(const ResourceBundle&) = delete;

    /** Walks down from a directory while the path's components name folders;
        returns the directory where the walk stopped.
    */
    const unsigned char* findDirectory(const std::string& path, const unsigned char* directory) const;

    bool exists(const std::string& path) const;

    /** Throws std::runtime_error "Could not find file " + the path's last
        component when the file is missing.
    */
    File getFile(const std::string& path) const;

    /** Names sorted in ascending byte order, each once. */
    std::vector<std::string> listFolders(const std::string& path) const;
    std::vector<std::string> listFiles(const std::string& path) const;

    const unsigned char* getRoot() const noexcept { return root; }

private:
    struct Entry
    {
        std::string name;
        uint32_t first = 0, second = 0;
    };

    void readLists(const unsigned char* directory, std::vector<Entry>* folders,
                   std::vector<Entry>* files) const;
    static uint32_t readU32(const unsigned char* p) noexcept;
    static std::vector<std::string> sortedNames(const std::vector<Entry>&);

    uint32_t size;
    const unsigned char* data;
    const unsigned char* root;
};
