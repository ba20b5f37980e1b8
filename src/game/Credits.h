#pragma once
// The lines of the ending roll, in the order they rise; the readme document's credits say the same.

#include <QString>

#include <array>

namespace game {

inline const std::array<QString, 11> kCreditLines{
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

}  // namespace game
