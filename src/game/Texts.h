#pragma once
// Every text the interface shows or reads out, as it stands on the screens: the code that shows a text
// takes it from here, and the warm-up goes through the same lists, so it draws exactly what will show.

#include "game/Types.h"

#include <QString>

#include <array>

namespace game::texts {

// The title.
inline const QString kTitleCaption = QStringLiteral("tamaroku");
inline const QString kTitleName = QStringLiteral("タマロク");
inline const QString kTitleRules =
    QStringLiteral("３モード搭載の対コンピュータ戦で５勝先取です。レベルを選択してください");
inline const QString kReadmeLink = QStringLiteral("お読みください");

// What tells one level from another: its title button, its screen's caption, the computer's name and
// the close button, in the order of the levels.
inline const std::array<QString, kLevelCount> kLevelButtons{QStringLiteral("普通"), QStringLiteral("強"),
                                                            QStringLiteral("最強")};
inline const std::array<QString, kLevelCount> kLevelCaptions{QStringLiteral("tamaroku"), QStringLiteral("tamaroku2"),
                                                             QStringLiteral("tamaroku3")};
inline const std::array<QString, kLevelCount> kCpuNames{QStringLiteral("ＣＰＵ/普通/"), QStringLiteral("ＣＰＵ/強/"),
                                                        QStringLiteral("ＣＰＵ/最強/")};
inline const std::array<QString, kLevelCount> kCloseTexts{
    QStringLiteral("レベル普通/終了"), QStringLiteral("レベル強/終了"), QStringLiteral("レベル最強/終了")};

// The call (gourei0): "じゃん", "け ん" as a round starts; "あ い", "こ で" after a tie.
inline const QString kFirstCall = QStringLiteral("じゃん");
inline const QString kSecondCall = QStringLiteral("け ん");
inline const QString kFirstTieCall = QStringLiteral("あ い");
inline const QString kSecondTieCall = QStringLiteral("こ で");
inline const std::array<QString, 4> kCalls{kFirstCall, kSecondCall, kFirstTieCall, kSecondTieCall};

// The mode label's name for each play mode, in the order of PlayMode.
inline const std::array<QString, 3> kModeNames{QStringLiteral("ノーマルモード"), QStringLiteral("あとだしモード"),
                                               QStringLiteral("タイミングモード")};
inline QString modeName(PlayMode mode) { return kModeNames[static_cast<std::size_t>(mode)]; }

// The score board: the scores start at "0"; "リーチ" at a side's fourth point, then the result.
inline const QString kNoPoints = QStringLiteral("0");
inline const QString kVersus = QStringLiteral("対");
inline const QString kPlayerName = QStringLiteral("わたし");
inline const QString kWinMark = QStringLiteral("勝");
inline const QString kReach = QStringLiteral("リーチ");
inline const QString kCpuWins = QStringLiteral("ＣＰＵの勝ち");
inline const QString kPlayerWins = QStringLiteral("私の勝ち");
inline const std::array<QString, 2> kResults{kCpuWins, kPlayerWins};

// The game screen's buttons.
inline const QString kGo = QStringLiteral("勝　負");
inline const QString kStop = QStringLiteral("Stop");
inline const QString kStopBoth = QStringLiteral("↑Stop↓");
inline const QString kHomepage = QStringLiteral("ホームページ");

// Whose a hand display, score or result is, for assistive technology: the computer's, or the player's
// by the player's name.
inline const QString kCpuSide = QStringLiteral("ＣＰＵ");

// What each picture shows, as assistive technology reads it: a hand by the name the game calls it, either
// side's alike; "なし" for an empty display.
inline const QString kRockName = QStringLiteral("グー");
inline const QString kScissorsName = QStringLiteral("チョキ");
inline const QString kPaperName = QStringLiteral("パー");
inline const QString kCheerName = QStringLiteral("応援");
inline const QString kSilhouetteName = QStringLiteral("シルエット");
inline const QString kCrabName = QStringLiteral("カニ");
inline const QString kBlankName = QStringLiteral("なし");

// What a screen reader is told as a round goes on, in the screen's own words: a side's hand ("ＣＰＵ パー"),
// both hands after a pick or a stop ("ＣＰＵ パー、わたし グー"), the new score with whose each side is
// ("ＣＰＵ 0 対 1 わたし"), a side's reach ("わたし リーチ"). What one step brings is said at once, joined by
// "、"; the chant, the mode's name and the result are said as they stand.
inline const QString kSaidSeparator = QStringLiteral("、");
inline QString handName(Hand hand)
{
    switch (hand) {
    case Hand::Rock: return kRockName;
    case Hand::Scissors: return kScissorsName;
    case Hand::Paper: return kPaperName;
    }
    return kBlankName;
}
inline QString sideHandSaid(const QString& side, Hand hand) { return side + u' ' + handName(hand); }
inline QString handsSaid(Hand cpu, Hand player)
{
    return sideHandSaid(kCpuSide, cpu) + kSaidSeparator + sideHandSaid(kPlayerName, player);
}
inline QString scoreSaid(int cpu, int player)
{
    return QStringLiteral("%1 %2 %3 %4 %5").arg(kCpuSide).arg(cpu).arg(kVersus).arg(player).arg(kPlayerName);
}
inline QString reachSaid(const QString& side) { return side + u' ' + kReach; }

// The lines of the ending roll, in the order they rise; the readme document's credits say the same.
inline const std::array<QString, kEndmeCount> kCreditLines{
    QStringLiteral("プログラム：タマロク開発チーム"),
    QStringLiteral("出身：日本"),
    QStringLiteral("趣味：ゲームづくりと散歩"),
    QStringLiteral("年齢性別：非公開"),
    QStringLiteral("イラスト：webより"),
    QStringLiteral("効果音：Freeware"),
    QStringLiteral("ＢＧＭ：Freeware"),
    QStringLiteral("苦労した点：かけ声表示のタイミング"),
    QStringLiteral("プレイヤー：Everyone"),
    QStringLiteral("公開：2026年12月"),
    QStringLiteral("メッセージ：地球はひとつ"),
};

}  // namespace game::texts
