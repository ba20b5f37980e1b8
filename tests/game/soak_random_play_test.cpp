// Thousands of matches played with random clicks, presses, keys, waits and closes at random moments: after
// every step the scores, the windows, the timers and the command texts stay as the game allows them. The
// play is cut into parts of a seed each, so that the parts run side by side.

#include "GameFixture.h"
#include "SoundInventory.h"

#include "sound/Sound.h"

#include <QApplication>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The seeds of the parts, one after another from the first's.
constexpr std::uint32_t kFirstSeed = 20240611u;
constexpr int kParts = 10;

class Soak : public GameFixture, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    static constexpr int kMatches = 2000 / kParts;  // in each part

    int gameWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<platform::Window*>(w) && w != &title().window()) ++n;
        return n;
    }

    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_rng) < percent; }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // A step of the round on its way: the count-in, the hand buttons to come, or the judge.
    bool roundTimerOn()
    {
        const game::round::Board& b = board();
        for (const platform::Timer* t : {b.goT, b.goureiT, b.goureiTT, b.goureiT2, b.hanT})
            if (t->enabled()) return true;
        return false;
    }

    int score(std::size_t i) { return board().ten.at(i)->text().toInt(); }
    bool matchOver() { return score(game::kCpuScore) == 5 || score(game::kPlayerScore) == 5; }

    // Checks every command sent since the last step, and counts the result sounds of the open screen.
    void checkCommands()
    {
        for (; m_seen < commands().size(); ++m_seen) {
            const std::string& c = commands()[m_seen];
            const bool isPlay = c.rfind("play \"", 0) == 0;
            const bool isClose = c.rfind("close \"", 0) == 0;
            ASSERT_TRUE((isPlay || isClose) && c.back() == '"') << c;
            const std::string file = c.substr(isPlay ? 6 : 7, c.size() - (isPlay ? 7 : 8));
            ASSERT_TRUE(isInventoryFile(file)) << c;
            if (isPlay && (file == sound::kDefeat || file == sound::kNormalVictory || file == sound::kStrongVictory ||
                           file == sound::kEndingMusic))
                ++m_resultSounds;
        }
        if (commands().size() > 4096) {
            takeCommands();
            m_seen = 0;
        }
    }

    void checkInvariants()
    {
        checkCommands();
        ASSERT_LE(gameWindows(), 1);
        ASSERT_EQ(title().window().isVisible(), screen() == nullptr);
        if (!screen()) {
            ASSERT_EQ(clock.pendingNames(), std::vector<std::string>{"Timer1"});
            return;
        }
        for (std::size_t i : {game::kCpuScore, game::kPlayerScore}) {
            const QString text = board().ten[i]->text();
            ASSERT_EQ(text, QString::number(text.toInt()));
            ASSERT_GE(text.toInt(), 0);
            ASSERT_LE(text.toInt(), 5);
        }
        const bool go = !board().go->isHidden();
        const bool buttons = !board().youso[game::kPlayerRock]->isHidden();
        const bool stop = !board().teisi->isHidden() || !board().teisi2->isHidden();
        if (matchOver()) {
            ASSERT_FALSE(go || buttons || stop || roundTimerOn());
            ASSERT_EQ(m_resultSounds, 1);
        } else {
            ASSERT_EQ(m_resultSounds, 0);
            // The round can always go on: by the player's hand, or by a step of its own on the way.
            ASSERT_TRUE(go || buttons || stop || roundTimerOn());
            // The start button shows only between rounds.
            if (go) {
                ASSERT_FALSE(buttons || stop || roundTimerOn());
            }
        }
    }

    void closeAtRandom()
    {
        if (chance(50))
            click(board().command2);
        else
            screen()->window().close();
        // Painting is not under test here: most closes only run the queued discard of the screen.
        if (++m_closes % 64 == 0)
            QCoreApplication::processEvents();
        else
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_EQ(screen(), nullptr);
        ASSERT_EQ(clock.pendingNames(), std::vector<std::string>{"Timer1"});
        m_resultSounds = 0;
    }

    void openAtRandom()
    {
        std::vector<game::Level> open;
        for (game::Level level : {game::Level::Normal, game::Level::Strong, game::Level::Strongest})
            if (title().command(level).isEnabled()) open.push_back(level);
        // Now and then a click on a locked level, which must do nothing.
        const game::Level level =
            chance(5) ? game::Level::Strongest : open[static_cast<size_t>(between(0, int(open.size()) - 1))];
        click(&title().command(level));
        if (screen()) ++m_opened[static_cast<size_t>(game::levelIndex(level))];
    }

    void step()
    {
        if (!screen()) {
            if (chance(20))
                clock.advance(between(0, 400));
            else
                openAtRandom();
            return;
        }
        game::round::Board& b = board();
        if (matchOver()) {
            if (!m_counted) {
                ++m_matches;
                m_counted = true;
            }
            // Watch the result or the roll for a while, then leave.
            if (chance(40))
                clock.advance(between(0, 3000));
            else
                closeAtRandom();
            return;
        }
        m_counted = false;
        if (chance(1) && chance(50)) {
            closeAtRandom();
            return;
        }
        const bool go = !b.go->isHidden();
        const bool hands = !b.youso[game::kPlayerRock]->isHidden();
        const bool stop = !b.teisi->isHidden() || !b.teisi2->isHidden();
        if (chance(4)) {
            // Keys on the Stop buttons and clicks on elements that react to nothing.
            QTest::keyClick(b.teisi, Qt::Key_Space);
            QTest::keyClick(b.teisi2, Qt::Key_Return);
            click(chance(50) ? static_cast<QWidget*>(b.deme)
                             : static_cast<QWidget*>(b.ten[static_cast<size_t>(between(0, 2))]));
        } else if (go && chance(85)) {
            if (chance(15))
                QTest::keyClick(b.go, chance(50) ? Qt::Key_Return : Qt::Key_Space);
            else
                click(b.go);
        } else if (hands && chance(75)) {
            click(b.youso[static_cast<size_t>(between(0, 2))]);
        } else if (stop && chance(45)) {
            const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
            const Qt::MouseButton button = buttons[between(0, 2)];
            if (!b.teisi->isHidden()) press(b.teisi, button);
            if (!b.teisi2->isHidden()) press(b.teisi2, button);
        } else if (chance(15)) {
            // A run of ticks in small slices, as a player who waits and watches.
            for (int n = between(1, 20); n > 0; --n) clock.advance(between(1, 60));
        } else {
            clock.advance(chance(60) ? between(0, 400) : between(400, 3000));
        }
    }

    std::mt19937 m_rng{GetParam()};
    size_t m_seen = 0;
    int m_resultSounds = 0;
    int m_matches = 0;
    int m_closes = 0;
    bool m_counted = false;
    std::array<int, game::kLevelCount> m_opened{};
};

TEST_P(Soak, RandomPlayKeepsTheGameWithinItsRules)
{
    const auto start = std::chrono::steady_clock::now();
    long steps = 0;
    while (m_matches < kMatches) {
        step();
        ++steps;
        checkInvariants();
        if (HasFatalFailure()) {
            ADD_FAILURE() << "after " << steps << " steps and " << m_matches << " matches";
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: seed %u, %d matches, %ld steps, screens opened %d/%d/%d, %.1f s of play in %.2f s\n", GetParam(),
                m_matches, steps, m_opened[0], m_opened[1], m_opened[2], static_cast<double>(clock.now()) / 1000.0,
                seconds);
    // Random play wins on Normal often enough to open the higher levels.
    EXPECT_GT(m_opened[1], 0);
    EXPECT_GT(m_opened[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, Soak, ::testing::Range(kFirstSeed, kFirstSeed + kParts),
                         [](const ::testing::TestParamInfo<std::uint32_t>& seed) {
                             return "Seed" + std::to_string(seed.param);
                         });

}  // namespace
