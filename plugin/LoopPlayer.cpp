#include "plugin/LoopPlayer.h"

#include "plugin/FileNameText.h"
#include "plugin/RegularFile.h"

#include <cmath>
#include <filesystem>
#include <new>
#include <set>

namespace reverb
{
namespace
{
// Extensions of "*.wav;*.aif;*.aiff;*.flac", matched without regard to case:
// Linux file systems are case-sensitive, users' files are not consistent.
bool isLoopFileName (const juce::String& fileName)
{
    const auto lower = fileName.toLowerCase();
    for (auto* ext : { ".wav", ".aif", ".aiff", ".flac" })
        if (lower.endsWith (ext) && lower.length() > (int)std::strlen (ext))
            return true;
    return false;
}

// Resolves links and dots so that findLoops can recognise one file reached by two paths. If that
// fails, the unresolved path serves as the key.
std::string canonicalPath (const juce::File& file)
{
    std::error_code error;
    auto path = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? file.getFullPathName().toStdString() : path.string();
}

// A reader of the file by the first basic format that takes its extension, as
// the framework's manager chooses; only a regular file is opened.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        // A file that cannot be opened ends the search, since another format would meet the same
        // file. A format that rejects the content does not: the loop goes on with a fresh stream.
        auto in = openRegularFile (file);
        if (in == nullptr)
            return nullptr;
        // On success the reader owns the stream; on failure the format deletes it.
        if (auto* reader = format->createReaderFor (in.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return nullptr;
}

// The reader's claimed length, believed no further than its file can hold,
// so that a lying header costs no memory: WAV and AIFF store every sample as
// it is, a FLAC frame codes at most LoopPlayer::maxFlacSamplesPerByte per byte.
juce::int64 believableLength (juce::AudioFormatReader& reader)
{
    const auto fileBytes = reader.input != nullptr ? reader.input->getTotalLength() : 0;
    const auto name = reader.getFormatName();
    const bool plain = name == "WAV file" || name == "AIFF file";
    // Bits round up to whole bytes: 16-bit stereo takes 2 * 2 = 4 bytes a frame, so a 1000-byte
    // WAV yields at most 250 frames whatever its header claims.
    const auto frameBytes = (juce::int64)reader.numChannels * ((reader.bitsPerSample + 7) / 8);
    const auto most =
        plain ? fileBytes / juce::jmax ((juce::int64)1, frameBytes) : fileBytes * LoopPlayer::maxFlacSamplesPerByte;
    return juce::jmin (reader.lengthInSamples, most);
}

// Float files may hold anything: no sample beyond the bound reaches the
// effect, and a NaN becomes silence.
void clampSamples (juce::AudioBuffer<float>& buffer)
{
    constexpr float bound = LoopPlayer::maxSampleMagnitude;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            x[i] = std::isnan (x[i]) ? 0.0f : juce::jlimit (-bound, bound, x[i]);
    }
}

double wrapPosition (double position, double length) noexcept
{
    if (position >= length || position < 0.0)
    {
        position = std::fmod (position, length);
        if (position < 0.0)
            position += length;
        if (! (position < length)) // fmod rounding or a non-finite position
            position = 0.0;
    }
    return position;
}
} // namespace

//==============================================================================
bool LoopPlayer::load (const juce::File& file)
{
    const auto reader = openReader (file);
    if (reader == nullptr || reader->numChannels == 0)
        return false;

    const auto length = believableLength (*reader);
    const int channels = reader->numChannels < 3 ? (int)reader->numChannels : 2;
    // Testing the length first keeps the product from overflowing and the later casts to int in
    // range. The byte limit bites sooner: 2^26 samples in mono, 2^25 in stereo.
    if (length < 1 || length > maxLengthSamples || length * channels * (juce::int64)sizeof (float) > maxDecodedBytes)
        return false;
    if (! (reader->sampleRate > 0.0 && reader->sampleRate <= maxSourceRate))
        return false;

    juce::AudioBuffer<float> decoded;
    try
    {
        decoded.setSize (channels, (int)length);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (! reader->read (&decoded, 0, (int)length, 0, true, channels > 1))
        return false;
    clampSamples (decoded);

    {
        const juce::SpinLock::ScopedLockType hold (lock);
        std::swap (buffer, decoded);
        sourceRate = reader->sampleRate;
        position = 0.0;
        name = file.getFileNameWithoutExtension();
    }
    return true; // the previous loop is freed here, outside the lock
}

void LoopPlayer::render (float* const* out, int count, int n) noexcept
{
    if (! active.load() || count <= 0 || n <= 0)
        return;

    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked())
        return;

    const int length = buffer.getNumSamples();
    const int sourceChannels = buffer.getNumChannels();
    if (length < 2 || sourceChannels < 1)
        return;

    // Source samples per output sample: a 44.1 kHz loop at 48 kHz advances 0.91875 each time,
    // which keeps its pitch.
    const double step = sourceRate / outputRate;
    const double len = (double)length;
    position = wrapPosition (position, len);

    for (int i = 0; i < n; ++i)
    {
        const int k = juce::jlimit (0, length - 1, (int)position);
        // The last sample blends into the first, so the loop closes without a gap. At position
        // 2.25, with 0.4 at index 2 and 0.8 at index 3, the output is 0.5.
        const int next = k + 1 < length ? k + 1 : 0;
        const float frac = (float)(position - k);
        for (int j = 0; j < count; ++j)
        {
            const float* src = buffer.getReadPointer (juce::jmin (j, sourceChannels - 1));
            out[j][i] = src[k] + (src[next] - src[k]) * frac;
        }
        position = wrapPosition (position + step, len);
    }
}

void LoopPlayer::prepare (double sampleRate)
{
    // The message thread may be loading or stopping: waiting is fine here.
    const juce::SpinLock::ScopedLockType hold (lock);
    position = 0.0;
    // NaN, infinite, zero and negative rates fall back to 48000, since render divides by this
    // value.
    outputRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
}

juce::String LoopPlayer::loadedName() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return name;
}

bool LoopPlayer::start()
{
    if (loadedName().isEmpty())
        return false;
    // The flag is set before the callback, so a host that resumes at once already finds the loop
    // active.
    active.store (true);
    if (onStart)
        onStart();
    return true;
}

void LoopPlayer::stop()
{
    // Lowering the flag first turns later blocks away; taking the lock then waits for a render in
    // progress, which would otherwise write its own position over the rewind.
    active.store (false);
    const juce::SpinLock::ScopedLockType hold (lock);
    position = 0.0;
}

const juce::Array<juce::File>& LoopList::files() const
{
    // Concurrent first callers wait here until one of them has filled the list. It is not written
    // again, so the returned reference can be read without a lock, and files added later do not
    // appear.
    std::call_once (listed, [this] { list = findLoops (where); });
    return list;
}

//==============================================================================
juce::Array<juce::File> loopFolders (const juce::File& home)
{
    juce::Array<juce::File> folders;
    for (auto* relative : { "samples/Reverb", "Samples/Reverb", "quorvane/Reverb", "Quorvane/Reverb" })
        folders.add (home.getChildFile (relative));
    return folders;
}

juce::Array<juce::File> findLoops (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> result;
    std::set<std::string> seen;

    for (const auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;

        // Listed by hand: the framework's listing takes a name that is not
        // UTF-8 into its text as it is and writes past the end of it. Such a
        // file cannot be named by a framework path, and is left out.
        juce::Array<juce::File> found;
        std::error_code error;
        for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end;
             ! error && it != end; it.increment (error))
        {
            const auto fileName = it->path().filename().string();
            if (! isWellFormedName (fileName))
                continue;
            const juce::File file (folder.getFullPathName() + "/" + fileNameText (fileName));
            if (isLoopFileName (file.getFileName()) && isRegularFile (file))
                found.add (file);
        }

        std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b) {
            return compareNatural (a.getFullPathName(), b.getFullPathName()) < 0;
        });

        for (const auto& file : found)
            if (seen.insert (canonicalPath (file)).second)
                result.add (file);
    }
    return result;
}

// Zero does not mean identical paths: "A07" and "a7" compare equal.
int compareNatural (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    while (! p.isEmpty() && ! q.isEmpty())
    {
        if (juce::CharacterFunctions::isDigit (*p) && juce::CharacterFunctions::isDigit (*q))
        {
            while (*p == '0')
                ++p; // leading zeros do not change the value
            while (*q == '0')
                ++q;
            // With the zeros gone, the longer run is the larger number, so nothing is converted
            // and no long run can overflow: "loop2" precedes "loop10" because 1 digit is fewer
            // than 2. Equal lengths are settled by the first digit that differs.
            auto endP = p, endQ = q;
            int digitsP = 0, digitsQ = 0;
            while (juce::CharacterFunctions::isDigit (*endP))
            {
                ++endP;
                ++digitsP;
            }
            while (juce::CharacterFunctions::isDigit (*endQ))
            {
                ++endQ;
                ++digitsQ;
            }
            if (digitsP != digitsQ)
                return digitsP < digitsQ ? -1 : 1;
            for (; p != endP; ++p, ++q)
                if (*p != *q)
                    return *p < *q ? -1 : 1;
            continue;
        }

        const auto cp = juce::CharacterFunctions::toLowerCase (*p);
        const auto cq = juce::CharacterFunctions::toLowerCase (*q);
        if (cp != cq)
            return cp < cq ? -1 : 1;
        ++p;
        ++q;
    }
    return p.isEmpty() ? (q.isEmpty() ? 0 : -1) : 1;
}

} // namespace reverb
