#pragma once

#include "foundation/resources/ResourceBundle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/** The mounted asset packages, addressed by paths whose first component is the
    package name ("plugin/add.svg").

    Mounting happens once, before any lookup; afterwards the set is read-only
    and any thread may use it. The blocks belong to the mounter.
*/
class ResourceBundleSet
{
public:
    ResourceBundleSet() = default;
    ResourceBundleSet(const ResourceBundleSet&) = delete;
    ResourceBundleSet& operator=(const ResourceBundleSet&) = delete;

    /** Mounts a block under a name; header errors of ResourceBundle propagate.
        A name already mounted keeps its first package.
    */
    void mount(const std::string& name, uint32_t size, const unsigned char* data);

    /** The package named by the path's first component, or null; rest receives
        the path behind it (empty for a bare package name).
    */
    const ResourceBundle* resolve(const std::string& path, std::string& rest) const;

    bool exists(const std::string& path) const;

    /** Throws std::runtime_error "Could not find file " + the whole path when
        no package matches, else as ResourceBundle::getFile.
    */
    ResourceBundle::File getFile(const std::string& path) const;

    /** Empty when no package matches; a bare package name lists its root. */
    std::vector<std::string> listFolders(const std::string& path) const;
    std::vector<std::string> listFiles(const std::string& path) const;

private:
    std::map<std::string, std::unique_ptr<ResourceBundle>> bundles;
};
