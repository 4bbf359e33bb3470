#include "plugin/LoopPlayer.h"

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

std::string canonicalPath (const juce::File& file)
{
    std::error_code error;
    auto path = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? file.getFullPathName().toStdString() : path.string();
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
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels == 0)
        return false;

    const auto length = reader->lengthInSamples;
    const int channels = reader->numChannels < 3 ? (int)reader->numChannels : 2;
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

    const double step = sourceRate / outputRate;
    const double len = (double)length;
    position = wrapPosition (position, len);

    for (int i = 0; i < n; ++i)
    {
        const int k = juce::jlimit (0, length - 1, (int)position);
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
    outputRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
}

juce::String LoopPlayer::loadedName() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return name;
}

void LoopPlayer::stop()
{
    active.store (false);
    const juce::SpinLock::ScopedLockType hold (lock);
    position = 0.0;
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

        juce::Array<juce::File> found;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            if (isLoopFileName (entry.getFile().getFileName()))
                found.add (entry.getFile());

        std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b) {
            return compareNatural (a.getFullPathName(), b.getFullPathName()) < 0;
        });

        for (const auto& file : found)
            if (seen.insert (canonicalPath (file)).second)
                result.add (file);
    }
    return result;
}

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
