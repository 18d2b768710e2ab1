/*
 * Routes each path to one of several mounted packages. Every lookup lets resolve split off the
 * package name and then passes the remaining path to the bundle found. Without a match, exists
 * gives false and the listings are empty, while getFile throws.
 */
#include "foundation/resources/ResourceBundleSet.h"

#include <stdexcept>

void ResourceBundleSet::mount(const std::string& name, uint32_t size, const unsigned char* data)
{
    // Built before the map is touched, so a bad header throws and leaves the set as it was.
    auto bundle = std::make_unique<ResourceBundle>(size, data);
    bundles.emplace(name, std::move(bundle));
}

// "plugin/icons/add.svg" selects "plugin" and leaves "icons/add.svg" in rest. rest is overwritten
// even when null is returned. The set keeps ownership of the bundle.
const ResourceBundle* ResourceBundleSet::resolve(const std::string& path, std::string& rest) const
{
    const auto slash = path.find('/');
    const auto name = slash == std::string::npos ? path : path.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);

    auto found = bundles.find(name);
    return found != bundles.end() ? found->second.get() : nullptr;
}

bool ResourceBundleSet::exists(const std::string& path) const
{
    std::string rest;
    auto* bundle = resolve(path, rest);
    return bundle != nullptr && bundle->exists(rest);
}

ResourceBundle::File ResourceBundleSet::getFile(const std::string& path) const
{
    std::string rest;

    if (auto* bundle = resolve(path, rest))
        return bundle->getFile(rest);

    throw std::runtime_error("Could not find file " + path);
}

std::vector<std::string> ResourceBundleSet::listFolders(const std::string& path) const
{
    std::string rest;
    auto* bundle = resolve(path, rest);
    // For a bare package name rest is empty, which matches no folder, so the bundle's walk stays
    // at its root.
    return bundle != nullptr ? bundle->listFolders(rest) : std::vector<std::string>();
}

std::vector<std::string> ResourceBundleSet::listFiles(const std::string& path) const
{
    std::string rest;
    auto* bundle = resolve(path, rest);
    return bundle != nullptr ? bundle->listFiles(rest) : std::vector<std::string>();
}
