// The sentence of a claim another process holds, as both faces show it.
#include <gtest/gtest.h>

#include "control/translations.h"

namespace {

TEST(ClaimText, NamesTheTargetAndTheHolder) {
    EXPECT_EQ(control::claimedElsewhereText(QStringLiteral("dongle"), 4242).toStdString(),
              "the dongle is being updated by another zorvik-updater (pid 4242); try again when "
              "it has finished.");
}

}  // namespace
