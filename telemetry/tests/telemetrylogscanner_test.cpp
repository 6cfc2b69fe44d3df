// The fscanf conversions of the log reader, checked against the expected
// results and against glibc's own fscanf on the same bytes.

#include "casename.h"
#include "telemetrylogscanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What one number conversion gave: success, the converted value, how many input bytes it took, and
// whether end of file was flagged. scanNumber and glibcNumber both fill it, so the test compares
// the two field by field.
struct Outcome {
    bool ok = false;
    double value = 0;
    long consumed = 0;
    bool eof = false;
};

// Characters left in the scanner, taken one by one.
long drain(TelemetryLogScanner& in)
{
    // INT_MAX asks for more than any test input holds, so the count returned is everything left.
    // takeCharacters drops a carriage return that stands right before a line feed: "x\r\ny\r\nz"
    // gives 5, not 7. So this count equals the remaining bytes only when no such pair remains.
    return in.takeCharacters(INT_MAX);
}

Outcome scanNumber(const std::string& text)
{
    // The scanner is given the bytes and an explicit size, so an embedded NUL byte counts as a
    // character rather than an end.
    TelemetryLogScanner in(text.data(), text.size());
    Outcome o;
    o.ok = in.readNumber(o.value);
    // End of file is read before draining, because draining always runs to the end and asks past
    // it, which would flag end of file for every case.
    o.eof = in.endOfFile();
    // consumed = total minus what is left. For "1.5 " the scanner leaves " ", so 4 - 1 = 3.
    o.consumed = static_cast<long>(text.size()) - drain(in);
    return o;
}

Outcome glibcNumber(std::string text)
{
    // The text is taken by value so that data() gives a writable char* for fmemopen. Read mode
    // over exactly text.size() bytes makes glibc see the same input the scanner sees.
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    Outcome o;
    // fscanf returns the number of conversions stored, so 1 means a value was written; on any
    // other result o.value keeps its 0.
    o.ok = std::fscanf(file, "%lf", &o.value) == 1;
    // The stream position after fscanf is the count of bytes it took and did not push back.
    o.consumed = std::ftell(file);
    o.eof = std::feof(file) != 0;
    std::fclose(file);
    return o;
}

bool sameBits(double a, double b)
{
    // Compares object representations rather than using ==, so -0.0 and 0.0 differ (the "-1e-400"
    // row needs -0.0), and an infinity must match in sign.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct NumberCase {
    const char* text;
    bool ok;
    double value;  // when ok
    long consumed;
    bool eof;
};

void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << "text " << testing::PrintToString(c.text)
         << ", ok " << testing::PrintToString(c.ok)
         << ", value " << testing::PrintToString(c.value)
         << ", consumed " << testing::PrintToString(c.consumed)
         << ", eof " << testing::PrintToString(c.eof);
}

// HUGE_VAL is +infinity where doubles follow IEEE 754, as they do under glibc.
constexpr double kInf = HUGE_VAL;

// Each row gives the text, the expected success, the value, the bytes consumed and end of file.
// Traces: "1.2.3" stops at the second '.' after 3 bytes with 1.2. "00x1" takes "00" and stops at
// 'x', giving 0. "INFINITY9" takes 8 bytes and leaves the '9'.
const NumberCase kNumberCases[] = {
    {"1.5 ", true, 1.5, 3, false},
    {"  \n\t-0.034,", true, -0.034, 10, false},
    {"+12", true, 12, 3, true},
    {".5", true, 0.5, 2, true},
    {"5.", true, 5, 2, true},
    {"1.2.3", true, 1.2, 3, false},
    {"1,5", true, 1, 1, false},
    {"1e ", true, 1, 2, false},        // a dangling exponent stays consumed
    {"1e+ ", true, 1, 3, false},
    {"1e+5x", true, 1e5, 4, false},
    {"1E-2", true, 0.01, 4, true},
    {"1e5e6", true, 1e5, 3, false},
    {"-x", false, 0, 1, false},        // the sign stays consumed
    {"-", false, 0, 1, true},
    {". ", false, 0, 1, false},
    {"+.e1", false, 0, 2, false},
    {"e5", false, 0, 0, false},        // nothing consumed: the input stays put
    {"N22", false, 0, 2, false},       // "N2": taken as the start of "nan"
    {"GPS", false, 0, 0, false},
    {"", false, 0, 0, true},
    {" \n ", false, 0, 3, true},
    {"nan", true, NAN, 3, false},      // no look-ahead after "nan"
    {"-NaN(1)", true, -NAN, 4, false},
    {"nax", false, 0, 3, false},
    {"na", false, 0, 2, true},
    {"inf", true, kInf, 3, true},
    {"-infx", true, -kInf, 4, false},
    {"INFINITY9", true, kInf, 8, false},
    {"infix", false, 0, 5, false},
    {"0x1p3", true, 8, 5, true},
    {"0X1.8P+1z", true, 3, 8, false},
    {"0x.p", true, 0, 3, false},
    {"0x", false, 0, 2, true},
    {"0xp", false, 0, 2, false},
    {"00x1", true, 0, 2, false},
    {"0x1g", true, 1, 3, false},
    {"1e999", true, kInf, 5, true},
    {"-1e-400", true, -0.0, 7, true},
    {"4e-320", true, 4e-320, 6, true},
    {"12345678901234567890123456789", true, 12345678901234567890123456789.0, 29, true},
    {"0.1000000000000000055511151231257827021181583404541015625000000000000000000001", true, 0.1, 78, true},
};

class ScannerNumber : public testing::TestWithParam<NumberCase> {};

// Each row is checked twice: first against its expected fields, then against glibc on the same
// bytes. A row whose expectations drift from glibc fails the second half.
TEST_P(ScannerNumber, ConvertsLikeGlibcFscanf)
{
    const NumberCase& c = GetParam();
    const Outcome got = scanNumber(c.text);
    EXPECT_EQ(got.ok, c.ok);
    EXPECT_EQ(got.consumed, c.consumed);
    EXPECT_EQ(got.eof, c.eof);
    // The value is checked only when both the row and the scanner report success. A NaN is matched
    // by isnan and sign alone, since NaN never equals itself and "-NaN(1)" expects only a negative
    // NaN.
    if (c.ok && got.ok) {
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got.value) && std::signbit(got.value) == std::signbit(c.value));
        } else {
            EXPECT_TRUE(sameBits(got.value, c.value)) << got.value;
        }
    }

    const Outcome glibc = glibcNumber(c.text);
    EXPECT_EQ(got.ok, glibc.ok);
    EXPECT_EQ(got.consumed, glibc.consumed);
    EXPECT_EQ(got.eof, glibc.eof);
    // Against glibc the bits must agree exactly, NaN payloads included.
    if (got.ok && glibc.ok) {
        EXPECT_TRUE(sameBits(got.value, glibc.value)) << got.value << " vs " << glibc.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerNumber, testing::ValuesIn(kNumberCases), [](const auto& info) {
    const bool blank = TestSupport::CaseName(info.param.text) == "empty";  // no letter or digit
    return TestSupport::CaseNameOf(info.index, blank ? "blank text" : info.param.text);
});

// "-x" consumes the sign and then fails. The 42 sentinel shows the output variable is not written
// on failure.
TEST(ScannerNumber, FailedConversionLeavesTheValueAlone)
{
    const std::string text = "-x";
    TelemetryLogScanner in(text.data(), text.size());
    double value = 42;
    EXPECT_FALSE(in.readNumber(value));
    EXPECT_EQ(value, 42);
}

TEST(ScannerNumber, NumbersOfKilobytesConvertLikeShortOnes)
{
    // "1" with 5000 zeros and e-5000 is exactly 1. Getting 1.0 requires every digit and the whole
    // exponent to count, not a fixed-length prefix.
    const std::string digits = "1" + std::string(5000, '0') + "e-5000 ";
    EXPECT_TRUE(sameBits(scanNumber(digits).value, 1.0));
    // 3000 hex 'f' digits are 12000 one-bits, so with p-12000 the value is 1 - 2^-12000. It is
    // checked only against glibc, not against a constant.
    const std::string hex = "0x" + std::string(3000, 'f') + "p-12000 ";
    const Outcome got = scanNumber(hex);
    const Outcome glibc = glibcNumber(hex);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.consumed, glibc.consumed);
    EXPECT_TRUE(sameBits(got.value, glibc.value));
}

struct TokenCase {
    const char* name;
    std::string text;
    int calls;
    bool lastResult;
    long left;
    bool eof;
};

void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", text " << testing::PrintToString(c.text)
         << ", calls " << testing::PrintToString(c.calls)
         << ", last result " << testing::PrintToString(c.lastResult)
         << ", left " << testing::PrintToString(c.left)
         << ", eof " << testing::PrintToString(c.eof);
}

// skipToken stops after 99 characters. 100 'a's take two calls (99, then 1), leaving the trailing
// space. 300 'a's take four calls (99 + 99 + 99 + 3) and leave 201 after the first. Leading
// whitespace is skipped, so "  abc def" leaves " def", which is 4.
const TokenCase kTokenCases[] = {
    {"EndsAtWhitespace", "  abc def", 1, true, 4, false},
    {"EndsAtTheEnd", "abc", 1, true, 0, true},
    {"WhitespaceOnly", " \r\n\t ", 1, false, 0, true},
    {"Empty", "", 1, false, 0, true},
    {"NinetyNineInOnePiece", std::string(99, 'a') + " ", 1, true, 1, false},
    {"HundredLeavesOne", std::string(100, 'a') + " ", 2, true, 1, false},
    {"ThreeHundredInFourPieces", std::string(300, 'a'), 4, true, 0, true},
    {"ThreeHundredFirstPiece", std::string(300, 'a'), 1, true, 201, false},
    {"NulBytesAreCharacters", std::string("a\0b c", 5), 1, true, 2, false},
};

class ScannerToken : public testing::TestWithParam<TokenCase> {};

TEST_P(ScannerToken, TakesAtMostNinetyNineCharacters)
{
    const TokenCase& c = GetParam();
    TelemetryLogScanner in(c.text.data(), c.text.size());
    bool result = false;
    // Only the result of the last call is kept, as lastResult records.
    for (int i = 0; i < c.calls; ++i)
        result = in.skipToken();
    EXPECT_EQ(result, c.lastResult);
    // End of file is read before drain, which would flag it in every case.
    EXPECT_EQ(in.endOfFile(), c.eof);
    EXPECT_EQ(drain(in), c.left);
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerToken, testing::ValuesIn(kTokenCases),
                         [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

struct CharactersCase {
    const char* name;
    std::string text;
    int count;
    int taken;
    int last;
    bool eof;
};

void PrintTo(const CharactersCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", text " << testing::PrintToString(c.text)
         << ", count " << testing::PrintToString(c.count)
         << ", taken " << testing::PrintToString(c.taken)
         << ", last " << testing::PrintToString(c.last)
         << ", eof " << testing::PrintToString(c.eof);
}

// "\r\r\n" with count 2 keeps the first '\r' and turns "\r\n" into one '\n'. A '\r' not followed
// by '\n', even at the end, is delivered as is.
const CharactersCase kCharactersCases[] = {
    {"TakesWhitespaceAsItComes", " \tab", 3, 3, 'a', false},
    {"ReadsWhatIsLeftAtTheEnd", "ab", 3, 2, 'b', true},
    {"NothingAtTheEnd", "", 1, 0, -1, true},
    {"CarriageReturnBeforeLineFeedIsDropped", "\r\nX", 1, 1, '\n', false},
    {"OnlyTheReturnRightBeforeTheFeed", "\r\r\n", 2, 2, '\n', false},
    {"LoneCarriageReturnStays", "a\rb", 2, 2, '\r', false},
    {"CarriageReturnAtTheEndStays", "a\r", 2, 2, '\r', false},
    {"CountsTranslatedCharacters", "x\r\ny\r\nz", 5, 5, 'z', false},
};

class ScannerCharacters : public testing::TestWithParam<CharactersCase> {};

TEST_P(ScannerCharacters, TakesExactlyTheCount)
{
    const CharactersCase& c = GetParam();
    TelemetryLogScanner in(c.text.data(), c.text.size());
    // -1 is the sentinel: "NothingAtTheEnd" expects last to stay unwritten when nothing is taken.
    int last = -1;
    EXPECT_EQ(in.takeCharacters(c.count, &last), c.taken);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(in.endOfFile(), c.eof);
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerCharacters, testing::ValuesIn(kCharactersCases),
                         [](const testing::TestParamInfo<CharactersCase>& info) { return std::string(info.param.name); });

TEST(ScannerText, CarriageReturnBeforeLineFeedIsWhitespaceToNumbersAndTokens)
{
    const std::string text = "A\r\n1.5\r\n";
    // skipToken takes "A". readNumber skips "\r\n" as whitespace and reads 1.5. The trailing
    // "\r\n" then comes back as a single '\n'. Taking the last character does not flag end of
    // file; only asking past it does.
    TelemetryLogScanner in(text.data(), text.size());
    double value = 0;
    EXPECT_TRUE(in.skipToken());
    EXPECT_TRUE(in.readNumber(value));
    EXPECT_EQ(value, 1.5);
    int last = 0;
    EXPECT_EQ(in.takeCharacters(1, &last), 1);
    EXPECT_EQ(last, '\n');
    EXPECT_FALSE(in.endOfFile());
}

}  // namespace
