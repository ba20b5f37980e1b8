// Renders every screen of the game at its opening and through each play mode, the match result and the
// ending roll, into PNG files of a folder: the same input always gives the same pictures, so two
// galleries made before and after a change can be compared pixel for pixel (`compare -metric AE`).

#include "GameWorld.h"

#include "platform/Fonts.h"
#include "round/Board.h"
#include "round/LevelRules.h"
#include "round/Rules.h"
#include "screens/Levels.h"
#include "startup/ProcessEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStyleFactory>

#include <cstdio>
#include <string>

namespace {

using game::Level;
using game::RoundOutcome;

// Drives a GameWorld on its virtual clock and photographs the windows between clock advances.
// run() covers the title and opens one level screen at a time; walkLevel() orders the rounds of a
// match, and playRound() steers each to a wanted outcome by scripting the random draws or by
// watching the roulettes. All of them save through shoot(), which puts m_prefix before the
// picture's name.
class Gallery {
public:
    explicit Gallery(QString folder) : m_folder(std::move(folder)) {}

    void run()
    {
        shoot(m_world.title().window(), "title");
        m_world.clock.advance(game::screens::kTitleBlinkMs);
        shoot(m_world.title().window(), "title-blink");
        for (const Level level : {Level::Normal, Level::Strong, Level::Strongest}) {
            m_world.open(level);
            walkLevel(level);
            m_world.closeScreen();
        }
        // Without this the last level's prefix would stay on the unlocked title's file name.
        m_prefix.clear();
        m_world.title().command(Level::Strong).setEnabled(true);
        m_world.title().command(Level::Strongest).setEnabled(true);
        shoot(m_world.title().window(), "title-unlocked");
    }

    int shots() const { return m_shots; }

private:
    game::round::Board& board() { return m_world.board(); }
    int score(std::size_t member) { return board().ten[member]->text().toInt(); }

    // Pending Qt events are handled before the grab, so the picture shows the state the last clock
    // advance led to. The first file that cannot be written ends the program with status 1.
    void shoot(QWidget& window, const std::string& name)
    {
        QCoreApplication::processEvents();
        const QString file = m_folder + "/" + QString::fromStdString(m_prefix + name) + ".png";
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "screens_gallery: cannot write %s\n", qPrintable(file));
            std::exit(1);
        }
        ++m_shots;
    }
    void shoot(const std::string& name) { shoot(*board().window, name); }

    // Gives -1 when the display holds none of the slot pictures; outcomeOf() turns that into
    // NoDecision, so a waiting loop goes on stepping.
    int slotOf(const platform::PictureBox* display)
    {
        return game::round::slotShown(*display, board().youso, 0, game::kSlotCount).value_or(-1);
    }

    // Aims at the middle of the slot's third of 0..1, away from the borders between hands: the
    // first computer slot gives 0.5 / 3 = 0.167, the next 0.5, the last 0.833.
    static double handValue(int cpuSlot) { return (cpuSlot - game::kCpuFirstSlot + 0.5) / 3.0; }
    static RoundOutcome outcomeOf(int playerSlot, int cpuSlot)
    {
        if (playerSlot < 0 || playerSlot >= game::kPlayerSlots || cpuSlot < game::kCpuFirstSlot ||
            cpuSlot >= game::kBlankSlot)
            return RoundOutcome::NoDecision;
        return game::round::judge(game::playerHandOfSlot(playerSlot), game::cpuHandOfSlot(cpuSlot));
    }

    // One round to `outcome`, photographed at every step when `name` is given.
    void playRound(Level level, RoundOutcome outcome, const std::string& name = {})
    {
        // The mode follows from the points before this round, so the scores must be read before
        // anything is clicked.
        const auto mode = game::round::modeForTotal(score(game::kCpuScore) + score(game::kPlayerScore));
        const auto rules = game::screens::levelRow(level).play.rules;
        const bool shots = !name.empty();
        constexpr int lateCpuSlot = game::kCpuRock;
        // Queued before the start click, because in late play the computer's hand is drawn during
        // the count-in.
        if (mode == game::PlayMode::LatePlayMode) m_world.random.push(handValue(lateCpuSlot));
        // After a tie the start button stays hidden and the round replays by itself, so there is
        // nothing to click.
        if (!board().go->isHidden()) GameWorld::click(board().go);
        m_world.clock.advance(game::round::kGoMs);
        if (shots) shoot(name + "-1-call");
        m_world.clock.advance(game::round::kGoureiMs);
        if (shots) shoot(name + "-2-call");
        m_world.clock.advance(game::round::kGoureiTTMs);
        if (shots) shoot(name + "-3-mode");
        switch (mode) {
        case game::PlayMode::NormalMode: {
            m_world.clock.advance(game::round::kGoureiT2Ms);
            if (shots) shoot(name + "-4-hands");
            const int cpuSlot = game::kCpuPaper;
            // The stronger levels take one more random number before the hand; 0.0 makes them draw
            // fairly, so the next value decides the hand.
            if (level != Level::Normal) m_world.random.push(0.0);
            m_world.random.push(handValue(cpuSlot));
            // Against Paper, a tie picks Paper, the player's point Scissors and the computer's
            // point Rock.
            int pick = game::kPlayerRock;
            for (int p = 0; p < game::kPlayerSlots; ++p)
                if (outcomeOf(p, cpuSlot) == outcome) pick = p;
            GameWorld::click(board().youso[static_cast<size_t>(pick)]);
            break;
        }
        case game::PlayMode::LatePlayMode:
            m_world.clock.advance(rules.atodasiLateMs);
            if (shots) shoot(name + "-4-roulette");
            // The roulette cycles through three hands, so four further steps are enough to meet
            // any of them; for the player's point against Rock it stops on Paper.
            for (int step = 0; step < 4 && outcomeOf(slotOf(board().deme), lateCpuSlot) != outcome; ++step)
                m_world.clock.advance(rules.atodasiLateMs);
            GameWorld::press(board().teisi);
            break;
        case game::PlayMode::TimingMode:
            m_world.clock.advance(rules.taiMs);
            if (shots) shoot(name + "-4-roulettes");
            // The two roulettes step on their own timers, so the pair is checked every 50 ms of
            // virtual time, for at most 30 seconds.
            for (int waited = 0; waited < 30000; waited += 50) {
                if (outcomeOf(slotOf(board().deme), slotOf(board().deme2)) == outcome) break;
                m_world.clock.advance(50);
            }
            GameWorld::press(board().teisi2);
            break;
        }
        if (shots) shoot(name + "-5-stopped");
        // Judging happens in this advance; it updates the scores that the next round's mode
        // depends on.
        m_world.clock.advance(game::round::kHanMs);
        if (shots) shoot(name + "-6-judged");
    }

    void walkLevel(Level level)
    {
        static const char* const kNames[] = {"normal", "strong", "strongest"};
        m_prefix = std::string(kNames[game::levelIndex(level)]) + "-";
        shoot("open");
        playRound(level, RoundOutcome::Tie, "r1-tie");
        // Follows the tie without a wait: the replay's count-in is already running, and a pause
        // would carry it past the steps to be photographed.
        playRound(level, RoundOutcome::PlayerPoint, "r1-again");
        m_world.clock.advance(3000);
        playRound(level, RoundOutcome::CpuPoint, "r2");
        m_world.clock.advance(3000);
        playRound(level, RoundOutcome::PlayerPoint, "r3");
        m_world.clock.advance(3000);
        // Rounds one to three leave 1:2, computer first. The computer scores when level or behind,
        // so the match goes 2:2, 3:2, 3:3, 4:3, 4:4, and the next point decides it.
        while (score(game::kCpuScore) < 4 || score(game::kPlayerScore) < 4) {
            const bool cpu = score(game::kCpuScore) <= score(game::kPlayerScore);
            playRound(level, cpu ? RoundOutcome::CpuPoint : RoundOutcome::PlayerPoint);
            m_world.clock.advance(3000);
        }
        shoot("reach");
        playRound(level, RoundOutcome::PlayerPoint, "r-last");
        m_world.clock.advance(game::round::kSyouriMs);
        shoot("result-blink");
        // Only the strongest level goes on to the ending roll.
        if (level != Level::Strongest) return;
        for (int step = 1; step <= 4; ++step) {
            m_world.clock.advance(2000);
            shoot("ending-" + std::to_string(step));
        }
        m_world.clock.advance(20000);
        shoot("ending-late");
    }

    GameWorld m_world;
    QString m_folder;
    std::string m_prefix;
    int m_shots = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // As the program does, and before anything starts a thread.
    startup::prepareProcessEnvironment({{}, {{"QT_QPA_PLATFORM", "offscreen"}}});
    QApplication app(argc, argv);
    // Checked after QApplication is built, since its constructor removes the Qt options it
    // recognises from argc and argv.
    if (argc != 2) {
        std::fputs("usage: screens_gallery FOLDER\n", stderr);
        return 2;
    }
    // A fixed style keeps the pictures independent of the desktop's default one.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    // Holds the game's widgets, so it must be created after the QApplication, the style and the
    // font substitutions.
    Gallery gallery(QString::fromLocal8Bit(argv[1]));
    gallery.run();
    std::printf("screens_gallery: %d pictures in %s\n", gallery.shots(), argv[1]);
    return 0;
}
