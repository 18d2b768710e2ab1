#pragma once

#include "timing/scales/Scale.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    Scale files: one scale as a UTF-8 XML document whose root is the scale's
    element, with the extension ".scale". The scales window exports one at a
    time, imports several at once and lists the library folder's files in its
    add menu. Message thread (nothing here is shared, so any thread works).
*/
namespace scale
{
/** Files larger than this are refused unread: a scale file is a few hundred bytes. */
constexpr juce::int64 maxScaleFileBytes = 64 * 1024;

/** At most this many files of a folder are listed in a menu. */
constexpr int maxListedScaleFiles = 1024;

/**
    The scale of a file: any well-formed XML document passing the outside-XML
    check gives one, named by its root's "Name" (empty when absent), the tonic
    always among its degrees. Null for a file that cannot be opened, is empty
    or larger than maxScaleFileBytes, is not UTF-8 or not such a document.
*/
std::unique_ptr<Scale> readScaleFile(const juce::File& file);

/**
    The scales of the "*.scale" files directly in the folder, in the order the
    folder yields them, files that give nothing left out; at most
    maxListedScaleFiles files are looked at.
*/
std::vector<std::unique_ptr<Scale>> readScaleFolder(const juce::File& folder);

/**
    Writes the scale's document as the file's whole content. The old file is
    replaced only once the new content is complete (a temporary file beside
    it, then renamed), so a failing write leaves it as it was. False when the
    file may not be written or the write fails.
*/
bool writeScaleFile(const Scale& scale, const juce::File& file);

/** The file proposed for exporting a scale of that name: a legal, visible file name inside the folder, with
    the extension ".scale" in place of any the name has. */
juce::File proposedScaleFile(const juce::File& folder, const juce::String& scaleName);

} // namespace scale
