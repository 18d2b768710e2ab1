/*
 * Serialises a tree of named folders and files into one byte vector: an eight-byte header, the
 * directory records, then the file contents. Offsets are not known while the records are written,
 * so zero placeholders go in first and their positions are remembered. Sub-directory offsets are
 * filled in by the recursion in writeDirectory(), file offsets by build() once the last record is
 * out.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/** Builds small asset packages in memory for the reader's tests: a tree of
    folders and files laid out as the packer lays them out, or damaged on
    purpose by editing the bytes afterwards.
*/
struct PackageBuilder
{
    struct Folder
    {
        std::map<std::string, Folder> folders;
        std::map<std::string, std::string> files;
    };

    Folder root;

    // Creates missing folders on the way: "x/y/z.txt" gives folder x, in it y, and in that the
    // file z.txt. Adding the same path again replaces the content.
    void addFile(const std::string& path, const std::string& content)
    {
        Folder* folder = &root;
        std::string rest = path;

        for (auto slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/'))
        {
            folder = &folder->folders[rest.substr(0, slash)];
            rest = rest.substr(slash + 1);
        }

        folder->files[rest] = content;
    }

    std::vector<unsigned char> build() const
    {
        std::vector<unsigned char> out{'Z', 'q', 'V', 'b'};
        putU32(out, 1);
        // Each entry pairs the position of an offset field with a pointer into the tree, so the
        // tree must stay unchanged until build() returns.
        std::vector<std::pair<size_t, const std::string*>> fileFixups;
        writeDirectory(out, root, fileFixups);

        for (auto& [at, content] : fileFixups)
        {
            // Contents start on multiples of 16 from the package start. With one root file "a"
            // holding "hi", the records end at byte 29, so the content goes to 32 and the field at
            // 21 is set to 32.
            while (out.size() % 16 != 0)
                out.push_back(0);

            setU32(out, at, (uint32_t)out.size());
            out.insert(out.end(), content->begin(), content->end());
        }

        return out;
    }

    static void putU32(std::vector<unsigned char>& out, uint32_t v)
    {
        // Lowest byte first: 258 becomes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            out.push_back((unsigned char)(v >> (8 * i)));
    }

    static void setU32(std::vector<unsigned char>& out, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + (size_t)i] = (unsigned char)(v >> (8 * i));
    }

private:
    // Sub-directories follow their parent's lists; offsets are patched in
    // once each sub-directory's place is known.
    static void writeDirectory(std::vector<unsigned char>& out, const Folder& folder,
                               std::vector<std::pair<size_t, const std::string*>>& fileFixups)
    {
        std::vector<std::pair<size_t, const Folder*>> folderFixups;

        for (auto& [name, sub] : folder.folders)
        {
            putU32(out, (uint32_t)name.size());
            out.insert(out.end(), name.begin(), name.end());
            folderFixups.emplace_back(out.size(), &sub);
            putU32(out, 0);
        }

        // A zero in place of a name length ends the list, so names must not be empty.
        putU32(out, 0);

        for (auto& [name, content] : folder.files)
        {
            putU32(out, (uint32_t)name.size());
            out.insert(out.end(), name.begin(), name.end());
            putU32(out, (uint32_t)content.size());
            fileFixups.emplace_back(out.size(), &content);
            putU32(out, 0);
        }

        putU32(out, 0);

        for (auto& [at, sub] : folderFixups)
        {
            setU32(out, at, (uint32_t)out.size());
            writeDirectory(out, *sub, fileFixups);
        }
    }
};
