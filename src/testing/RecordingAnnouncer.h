#pragma once
// An announcer for tests: it keeps what it is told to announce, in order, and installs itself for the screens
// made while it lives.

#include "platform/Announcer.h"

#include <utility>
#include <vector>

namespace platform {

class RecordingAnnouncer final : public Announcer {
public:
    struct Said {
        QString text;
        Urgency urgency;
        friend bool operator==(const Said&, const Said&) = default;
    };

    RecordingAnnouncer() : m_previous(installAnnouncer(this)) {}
    RecordingAnnouncer(const RecordingAnnouncer&) = delete;
    RecordingAnnouncer& operator=(const RecordingAnnouncer&) = delete;
    ~RecordingAnnouncer() override { installAnnouncer(m_previous); }

    void announce(const QString& text, Urgency urgency) override { m_said.push_back({text, urgency}); }
    const std::vector<Said>& said() const { return m_said; }
    // The texts said since the last take, in order.
    std::vector<QString> take()
    {
        std::vector<QString> texts;
        for (const Said& s : m_said) texts.push_back(s.text);
        m_said.clear();
        return texts;
    }

private:
    std::vector<Said> m_said;
    Announcer* m_previous = nullptr;
};

}  // namespace platform
