#include "platform/kanaWidth.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(KanaWidth, HalfWidthKanaAndMarksBecomeFullWidth) {
    struct Case {
        const char *half;
        const char *full;
    };
    const Case cases[] = {
        {"ﾌｧｲﾙ例外が発生しました。", "ファイル例外が発生しました。"},
        {"ﾃﾞｨﾚｸﾄﾘ領域がいっぱいです！", "ディレクトリ領域がいっぱいです！"},
        {"ﾊｰﾄﾞｳｴｱｴﾗｰです！", "ハードウエアエラーです！"},
        {"ﾊﾟｽが間違っています！", "パスが間違っています！"},
        {"ｳﾞｧ ﾂﾞ ﾎﾟ", "ヴァ ヅ ポ"},
        // A mark that no single character holds with its kana stands on its own.
        {"ｱﾞ ｶﾟ ｯﾞ ﾞ", "ア゛ カ゜ ッ゛ ゛"},
        {"｡｢｣､･ｰﾝｦ", "。「」、・ーンヲ"},
        // Full-width text, other scripts and a cut sequence pass unchanged.
        {"ファイル file=/tmp/a.png ü", "ファイル file=/tmp/a.png ü"},
        {"ﾌ\xEF\xBD", "フ\xEF\xBD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.half);
        EXPECT_EQ(fullWidthKana(c.half), c.full);
    }
}

} // namespace
} // namespace morvane
