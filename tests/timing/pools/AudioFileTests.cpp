/*
 * Runs AudioFile through a real pool and real files in temporary folders: reading a WAV's format,
 * turning typed text into a file name, and renaming on disk. A test builds a PoolRig, puts the
 * files it needs in place, adds them to the pool and compares the AudioFile's answers with the
 * disk. A refused rename has to leave both the disk and the stored path as they were, so those
 * tests look at the two together.
 */
#include "PoolTestSupport.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioPool.h"

#include <gtest/gtest.h>

using audio::AudioFile;
using audio::AudioPool;

namespace
{
/** A 16-bit stereo WAV of the given length at 48 kHz. */
void writeWav(const juce::File& file, int samples)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out(file.createOutputStream().release());
    // gtest's ASSERT macros return from the enclosing function without a value, which is why this
    // helper has to return void.
    ASSERT_NE(out, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(out.get(), 48000.0, 2, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    // A writer that was created deletes its stream itself, so ownership is given up here, and only
    // after the null check. Keeping it would delete the stream twice.
    out.release();
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    // The writer goes out of scope right after this and completes the WAV header, so the file can
    // be read as soon as the helper returns.
    writer->writeFromAudioSampleBuffer(buffer, 0, samples);
}

/** A pool whose library is the temporary folder, so files in it are trusted. */
struct PoolRig
{
    pooltest::TempFolder temp;
    pooltest::TempFolder outside{"tav-outside"};
    // Members are built in declaration order, so temp has to stay above pool, whose places are
    // read from it. The pool is also destroyed first, while the folders still exist.
    AudioPool pool{AudioPool::Places{temp.get(), temp.get()}};

    // The pool takes ownership and the reference points at its own object, so it is valid only
    // while the pool keeps the file. The last index is the new file because addFile appends.
    AudioFile& add(const juce::File& file)
    {
        pool.addFile(std::make_unique<AudioFile>(pool, file.getFullPathName()));
        return *pool.getFile(pool.getNumFiles() - 1);
    }
};
} // namespace

TEST(AudioFile, ReadsItsFormatOnceAndKeepsItAfterARename)
{
    PoolRig rig;
    const auto wav = rig.temp / "take.wav";
    writeWav(wav, 4800);
    auto& file = rig.add(wav);

    auto info = file.getInfo();
    EXPECT_EQ(info.numChannels, 2);
    EXPECT_EQ(info.sampleRate, 48000.0);
    EXPECT_EQ(info.bitsPerSample, 16);
    // The length counts frames, not single values over both channels: 4800 for this stereo file,
    // not 9600.
    EXPECT_EQ(info.lengthInSamples, 4800);
    EXPECT_EQ(info.formatName, "WAV file");

    ASSERT_TRUE(file.rename(rig.temp / "other.wav"));
    EXPECT_EQ(file.getInfo().lengthInSamples, 4800);
    EXPECT_EQ(file.getName(), "other");
    EXPECT_EQ(file.getThumbnailPath(), (rig.temp / "other.thumb").getFullPathName());
}

TEST(AudioFile, AMissingOrUnreadableFileGivesTheDefaults)
{
    PoolRig rig;
    const auto text = rig.temp / "notes.wav";
    ASSERT_TRUE(text.replaceWithText("not audio"));

    // One path has no file and the other has the right extension but no audio in it; both must end
    // in the same defaults. The first pointer is used after the second add, so adding must not
    // move files already listed.
    for (auto* file : {&rig.add(rig.temp / "gone.wav"), &rig.add(text)})
    {
        const auto info = file->getInfo();
        EXPECT_EQ(info.numChannels, 0);
        EXPECT_EQ(info.formatName, "");
        EXPECT_EQ(info.sampleRate, 44100.0);
        EXPECT_EQ(info.bitsPerSample, 16);
        EXPECT_EQ(info.lengthInSamples, 0);
    }
}

TEST(AudioFile, ATypedNameBecomesALegalNameWithTheFilesOwnExtension)
{
    PoolRig rig;
    // No file is written here: the target name is worked out from the stored path and the typed
    // text alone.
    auto& file = rig.add(rig.temp / "take.wav");

    // The part after the last dot is dropped, then the file's own extension is added: "take.2"
    // becomes "take" and then "take.wav", while "x.y.z" keeps "x.y". Characters not allowed in
    // file names are removed, so "a/b:c" gives "abc".
    const std::pair<const char*, const char*> cases[] = {
        {"take.2", "take.wav"}, {"a/b:c", "abc.wav"}, {"new name", "new name.wav"}, {"x.y.z", "x.y.wav"}};

    for (const auto& [typed, expected] : cases)
    {
        const auto target = file.targetForName(typed);
        ASSERT_TRUE(target.has_value()) << typed;
        EXPECT_EQ(*target, rig.temp / expected) << typed;
    }

    // These leave no name in front of the extension, so the answer is no target instead of a file
    // called just ".wav".
    for (auto* nothingLeft : {"", "/:", "..", ".hidden"})
        EXPECT_FALSE(file.targetForName(nothingLeft).has_value()) << nothingLeft;
}

TEST(AudioFile, ARenameTakesTheThumbnailAlong)
{
    PoolRig rig;
    const auto wav = rig.temp / "take.wav";
    writeWav(wav, 100);
    ASSERT_TRUE((rig.temp / "take.thumb").replaceWithText("thumb"));
    auto& file = rig.add(wav);

    ASSERT_TRUE(file.rename(rig.temp / "kept.wav"));

    EXPECT_FALSE(wav.exists());
    EXPECT_TRUE((rig.temp / "kept.wav").existsAsFile());
    // Comparing the content, not just the existence, shows that the old thumbnail was moved and
    // not made anew.
    EXPECT_EQ((rig.temp / "kept.thumb").loadFileAsString(), "thumb");
    EXPECT_EQ(file.getPath(), (rig.temp / "kept.wav").getFullPathName());
}

TEST(AudioFile, ARenameNeverReplacesAnotherFileOrThumbnail)
{
    PoolRig rig;
    const auto wav = rig.temp / "take.wav";
    writeWav(wav, 100);
    auto& file = rig.add(wav);
    ASSERT_TRUE((rig.temp / "other.wav").replaceWithText("someone else's"));
    // Here only the thumbnail's name is taken and "third.wav" itself is free, so a rename has to
    // look at both targets before it moves anything.
    ASSERT_TRUE((rig.temp / "third.thumb").replaceWithText("someone else's thumbnail"));

    EXPECT_FALSE(file.rename(rig.temp / "other.wav"));
    EXPECT_FALSE(file.rename(rig.temp / "third.wav"));

    EXPECT_EQ((rig.temp / "other.wav").loadFileAsString(), "someone else's");
    EXPECT_EQ((rig.temp / "third.thumb").loadFileAsString(), "someone else's thumbnail");
    EXPECT_TRUE(wav.existsAsFile());
    EXPECT_EQ(file.getPath(), wav.getFullPathName());
}

TEST(AudioFile, AFileOutsideThePoolsTrustedFoldersIsNeverRenamed)
{
    PoolRig rig;
    const auto foreign = rig.outside / "foreign.wav";
    writeWav(foreign, 100);
    auto& outsider = rig.add(foreign);
    const auto wav = rig.temp / "take.wav";
    writeWav(wav, 100);
    auto& insider = rig.add(wav);

    // The three calls cover both ends outside, only the source outside and only the target
    // outside. Checking one end would let one of them through.
    EXPECT_FALSE(outsider.rename(rig.outside / "moved.wav"));
    EXPECT_FALSE(outsider.rename(rig.temp / "moved.wav"));
    EXPECT_FALSE(insider.rename(rig.outside / "moved.wav"));
    EXPECT_TRUE(foreign.existsAsFile());
    EXPECT_TRUE(wav.existsAsFile());
    // The text starts with the pool's folder, but ".." leads out of it again, so a plain
    // comparison of beginnings would accept this path.
    EXPECT_FALSE(rig.pool.isTrustedFile((rig.temp / "..").getFullPathName() + "/x.wav"));
}

TEST(AudioFile, AMissingFileIsNotRenamedAndTheSamePathCountsOnlyWhenItExists)
{
    PoolRig rig;
    auto& missing = rig.add(rig.temp / "gone.wav");

    EXPECT_FALSE(missing.rename(rig.temp / "new.wav"));
    // Source and target are equal, yet no file is there, so a shortcut for equal paths may report
    // success only after looking for the file.
    EXPECT_FALSE(missing.rename(rig.temp / "gone.wav"));
    EXPECT_FALSE((rig.temp / "new.wav").exists());
}
