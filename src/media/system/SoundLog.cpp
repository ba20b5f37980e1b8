/*
 * Turns sound events into one-line messages and hands events to whichever log is set. describe()
 * works only on the event's kind, subject and detail. setSoundLog and reportSound share one log
 * pointer under a mutex, with an atomic flag beside it that lets soundLogSet answer without the
 * lock.
 */
#include "media/system/SoundLog.h"

#include "media/system/ThreadAnnotations.h"

#include <atomic>

namespace media {
namespace {

Mutex g_mutex;  // never taken on the audio thread
std::shared_ptr<SoundLog> g_log GUARDED_BY(g_mutex);
std::atomic<bool> g_set{false};

// "/home/taro/battle03.mid" as its name and its folder.
std::pair<std::string, std::string> nameAndFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {path, "."};
    // A slash at position 0 would leave an empty folder name, so "/a.mid" gives "a.mid" and "/".
    return {path.substr(slash + 1), slash == 0 ? "/" : path.substr(0, slash)};
}

std::string withDetail(std::string line, const std::string& detail)
{
    if (!detail.empty()) line += ": " + detail;
    return line;
}

// What an output's name tells a player: the driver, and when nothing can be heard through it, that too.
std::string outputLine(const char* what, const SoundEvent& event)
{
    std::string line = std::string(what) + " " + event.subject;
    if (!event.detail.empty()) line += " at " + event.detail + " Hz";
    if (event.subject == "paced") line += " (no sound device opened: nothing is heard)";
    if (event.subject == "dummy") line += " (SDL's dummy driver: nothing is heard)";
    return line;
}

}  // namespace

std::string describe(const SoundEvent& event)
{
    const std::string& subject = event.subject;
    switch (event.kind) {
    case SoundEventKind::Played: return "playing " + subject;
    case SoundEventKind::Finished: return "finished " + subject;
    case SoundEventKind::Closed: return "closed " + subject;
    case SoundEventKind::NotFound: {
        if (subject.find('/') == std::string::npos)
            return subject + " not found: the folder the game started in is gone, or it may not look into it";
        const auto [name, folder] = nameAndFolder(subject);
        return name + " not found in " + folder;
    }
    case SoundEventKind::Unreadable: return withDetail("cannot read " + subject, event.detail);
    case SoundEventKind::Refused: return withDetail("refused " + subject, event.detail);
    case SoundEventKind::Silent: return withDetail("silent " + subject, event.detail);
    case SoundEventKind::SoundfontLoaded: return withDetail("soundfont " + subject + " loaded", event.detail);
    case SoundEventKind::NoSoundfont: return "no soundfont at " + subject + ": MIDI files are silent";
    case SoundEventKind::SoundfontRefused:
        return withDetail("soundfont " + subject + " refused", event.detail) + "; MIDI files are silent";
    case SoundEventKind::OutputOpened: return outputLine("output opened:", event);
    case SoundEventKind::OutputClosed: return "output closed after a spell of quiet: " + subject;
    case SoundEventKind::OutputLost: return "output lost: " + subject + "; it is made again when it can be";
    case SoundEventKind::OutputMadeAgain: return outputLine("output made again:", event);
    }
    // Reached when the kind matches no case. Without a default label, compilers can warn of an
    // enumerator left out of the switch.
    return subject;
}

void setSoundLog(std::shared_ptr<SoundLog> log)
{
    const MutexLock lock(g_mutex);
    // The flag may be seen just before the pointer changes, but a thread that then calls
    // reportSound waits for this lock and does not get the old log.
    g_set.store(log != nullptr, std::memory_order_release);
    g_log = std::move(log);
}

bool soundLogSet() { return g_set.load(std::memory_order_acquire); }

void reportSound(const SoundEvent& event)
{
    std::shared_ptr<SoundLog> log;
    {
        const MutexLock lock(g_mutex);
        // The copy keeps the log alive if setSoundLog replaces it meanwhile, and lets report() run
        // outside the lock, so a slow log does not hold up other threads.
        log = g_log;
    }
    if (log) log->report(event);
}

}  // namespace media
