#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/cnumber.h"
#include "support/numericLocale.h"

namespace {

void expectCConvention()
{
    struct {
        const char* text;
        double value;
        int used;
    } cases[] = {
        {"1.5", 1.5, 3}, {"1,5", 1.0, 1}, {" -2.25e2x", -225.0, 8}, {"abc", 0.0, 0}, {"", 0.0, 0}, {"1e999", HUGE_VAL, 5},
    };
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(c.value, cStrtod(c.text, &end)) << c.text;
        EXPECT_EQ(c.text + c.used, end) << c.text;
    }
    char text[32];
    EXPECT_EQ(4, cFormat(text, sizeof text, "%.2f", 1.5));
    EXPECT_STREQ("1.50", text);
    EXPECT_EQ(12, cFormat(text, sizeof text, "%+.3e|%d", 1234.5, 7));
    EXPECT_STREQ("+1.234e+03|7", text);

    // Reals of settings: "%g" where that reads back exactly, else the digits it takes.
    struct {
        double value;
        const char* text;
    } reals[] = {
        {0.1, "0.1"},
        {75.5, "75.5"},
        {1e6, "1e+06"},
        {1234567, "1234567"},
        {12.3456789, "12.3456789"},
        {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
    };
    for (const auto& r : reals) {
        EXPECT_EQ(r.text, cFormatReal(r.value));
        EXPECT_EQ(r.value, cStrtod(cFormatReal(r.value).c_str(), nullptr)) << r.text;
    }
}

} // namespace

TEST(cnumber, CConvention) { expectCConvention(); }

TEST(cnumber, TruncatedFormatReportsTheFullLength)
{
    char text[4];
    EXPECT_EQ(5, cFormat(text, sizeof text, "%.3f", 1.5));
    EXPECT_STREQ("1.5", text);
}

TEST(cnumber, CConventionUnderADecimalCommaLocale)
{
    numericLocaleScope locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The locale is really in force for the C library's own functions...
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    ASSERT_STREQ("1,50", text) << locale.localeName();
    EXPECT_EQ(1.5, std::strtod("1,5", nullptr));
    // ...but not for station files and the link.
    expectCConvention();
    // cFormat leaves the caller's locale as it was, on this thread and on others.
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ("1,50", text);
    std::thread worker([] { expectCConvention(); });
    worker.join();
}
