// Packs one folder into an asset package ("ZqVb", format version 1) at build
// time. The program image carries the result; SharedResources reads it with
// ResourceBundle.
//
// usage: tav_vkbpack <folder> <output.vkb>
//
// Layout: header, root directory, sub-directories depth-first, then the file
// data, each file starting on a 16-byte boundary. Entries of every list are in
// case-insensitive name order. Names starting with "." are left out, so that a
// folder can be kept in version control while it is still empty.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Dir
{
    std::string name;
    std::vector<std::unique_ptr<Dir>> folders;
    std::vector<std::pair<std::string, fs::path>> files;
    uint64_t offset = 0;
};

std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return s;
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const auto la = lowered(a), lb = lowered(b);
    return la != lb ? la < lb : a < b;
}

std::unique_ptr<Dir> scan(const fs::path& folder, const std::string& name)
{
    auto dir = std::make_unique<Dir>();
    dir->name = name;

    for (const auto& entry : fs::directory_iterator(folder))
    {
        const auto entryName = entry.path().filename().string();

        if (entryName.empty() || entryName[0] == '.')
            continue;

        if (entry.is_directory())
            dir->folders.push_back(scan(entry.path(), entryName));
        else if (entry.is_regular_file())
            dir->files.emplace_back(entryName, entry.path());
    }

    std::sort(dir->folders.begin(), dir->folders.end(),
              [](auto& a, auto& b) { return lessIgnoringCase(a->name, b->name); });
    std::sort(dir->files.begin(), dir->files.end(),
              [](auto& a, auto& b) { return lessIgnoringCase(a.first, b.first); });
    return dir;
}

uint64_t directorySize(const Dir& dir)
{
    uint64_t size = 8; // the two list terminators

    for (auto& f : dir.folders)
        size += 8 + f->name.size();

    for (auto& f : dir.files)
        size += 12 + f.first.size();

    return size;
}

void placeDirectories(Dir& dir, uint64_t& offset)
{
    dir.offset = offset;
    offset += directorySize(dir);

    for (auto& f : dir.folders)
        placeDirectories(*f, offset);
}

uint64_t align16(uint64_t v)
{
    return (v + 15) & ~uint64_t(15);
}

struct Writer
{
    std::vector<unsigned char> bytes;

    void u32(uint64_t v)
    {
        if (v > 0xffffffffu)
            throw std::runtime_error("package larger than 4 GiB");

        for (int i = 0; i < 4; ++i)
            bytes.push_back((unsigned char)((v >> (8 * i)) & 0xff));
    }

    void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

std::vector<unsigned char> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);

    if (!in)
        throw std::runtime_error("cannot read " + path.string());

    return {std::istreambuf_iterator<char>(in), {}};
}

// Data offsets are assigned in directory order, so the writer and the placer
// walk the tree the same way.
void placeFiles(const Dir& dir, uint64_t& offset, std::vector<std::pair<const fs::path*, uint64_t>>& out)
{
    for (auto& f : dir.files)
    {
        offset = align16(offset);
        out.emplace_back(&f.second, offset);
        offset += fs::file_size(f.second);
    }

    for (auto& f : dir.folders)
        placeFiles(*f, offset, out);
}

void writeDirectories(const Dir& dir, Writer& w,
                      std::vector<std::pair<const fs::path*, uint64_t>>::const_iterator& nextFile)
{
    for (auto& f : dir.folders)
    {
        w.u32(f->name.size());
        w.text(f->name);
        w.u32(f->offset);
    }

    w.u32(0);

    for (auto& f : dir.files)
    {
        w.u32(f.first.size());
        w.text(f.first);
        w.u32(fs::file_size(f.second));
        w.u32(nextFile->second);
        ++nextFile;
    }

    w.u32(0);
}

void writeAllDirectories(const Dir& dir, Writer& w,
                         const std::vector<std::pair<const fs::path*, uint64_t>>& files)
{
    // The files of a directory are consecutive in placement order; find the
    // run that belongs to this one.
    auto it =
        std::find_if(files.begin(), files.end(),
                     [&](auto& p) { return !dir.files.empty() && p.first == &dir.files.front().second; });
    writeDirectories(dir, w, it);

    for (auto& f : dir.folders)
        writeAllDirectories(*f, w, files);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: tav_vkbpack <folder> <output.vkb>\n";
        return 2;
    }

    try
    {
        auto root = scan(argv[1], {});

        uint64_t offset = 8;
        placeDirectories(*root, offset);

        std::vector<std::pair<const fs::path*, uint64_t>> files;
        placeFiles(*root, offset, files);

        Writer w;
        w.text("ZqVb");
        w.u32(1);
        writeAllDirectories(*root, w, files);

        for (auto& [path, dataOffset] : files)
        {
            w.bytes.resize(dataOffset, 0);
            auto data = readFile(*path);
            w.bytes.insert(w.bytes.end(), data.begin(), data.end());
        }

        const fs::path out(argv[2]);
        const fs::path temp = out.string() + ".part";

        {
            std::ofstream o(temp, std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(w.bytes.data()), (std::streamsize)w.bytes.size());

            if (!o)
                throw std::runtime_error("cannot write " + temp.string());
        }

        fs::rename(temp, out);
    }
    catch (const std::exception& e)
    {
        std::cerr << "tav_vkbpack: " << e.what() << "\n";
        return 1;
    }

    return 0;
}
